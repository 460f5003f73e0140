/*
 * Shows a label over its parent's bottom left corner, which a single-shot timer hides again.
 */
#include "app/shell/TransientNote.h"

#include <QTimer>

#include <algorithm>

namespace trendmill {

TransientNote::TransientNote(QWidget* parent) : QLabel(parent), m_timer(new QTimer(this))
{
    setObjectName(QStringLiteral("lblNote"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setWordWrap(true);
    setMargin(4);
    setFrameShape(QFrame::Box);
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::ToolTipBase);
    setForegroundRole(QPalette::ToolTipText);
    m_timer->setSingleShot(true);
    connect(m_timer, &QTimer::timeout, this, &QWidget::hide);
    hide();
}

void TransientNote::showNote(const QString& text, int ms)
{
    QWidget* host = parentWidget();
    setText(text);
    // Half the parent's width, but at least 80: a parent 600 wide allows 300, one 100 wide allows
    // 80.
    const int room = std::max(80, host->width() / 2);
    const int width = std::min(room, sizeHint().width());
    const int height = heightForWidth(width) > 0 ? heightForWidth(width) : sizeHint().height();
    setGeometry(8, std::max(0, host->height() - height - 8), width, height);
    raise();
    show();
    // Starting a running timer again restarts it, so a new note gets its full time.
    m_timer->start(ms);
}

} // namespace trendmill
