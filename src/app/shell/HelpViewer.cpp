/*
 * Shows help pages in a separate top-level window, with a text browser below a row of navigation
 * buttons. The browser keeps the history and drives the Back and Forward buttons through its
 * signals, while showFile() sets both the page and the target of the Contents button.
 */
#include "app/shell/HelpViewer.h"

#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTextBrowser>
#include <QVBoxLayout>

namespace trendmill {

HelpViewer::HelpViewer() : QWidget(nullptr, Qt::Window)
{
    setObjectName(QStringLiteral("helpViewer"));
    setWindowTitle(QStringLiteral("Trendmill Help"));
    // Closing must only hide the window, so that its owner can show the same viewer again.
    setAttribute(Qt::WA_DeleteOnClose, false);

    auto* contents = new QPushButton(QStringLiteral("&Contents"), this);
    m_back = new QPushButton(QStringLiteral("&Back"), this);
    m_forward = new QPushButton(QStringLiteral("&Forward"), this);
    auto* close = new QPushButton(QStringLiteral("C&lose"), this);
    for (QPushButton* b : {contents, m_back, m_forward, close})
        b->setAutoDefault(false);

    m_browser = new QTextBrowser(this);
    m_browser->setObjectName(QStringLiteral("helpBrowser"));
    m_browser->setOpenExternalLinks(true);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(contents);
    buttons->addWidget(m_back);
    buttons->addWidget(m_forward);
    buttons->addStretch(1);
    buttons->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(buttons);
    layout->addWidget(m_browser, 1);

    // The browser signals only changes in its history, so the buttons have to start out disabled.
    m_back->setEnabled(false);
    m_forward->setEnabled(false);
    connect(m_browser, &QTextBrowser::backwardAvailable, m_back, &QWidget::setEnabled);
    connect(m_browser, &QTextBrowser::forwardAvailable, m_forward, &QWidget::setEnabled);
    connect(m_back, &QPushButton::clicked, m_browser, &QTextBrowser::backward);
    connect(m_forward, &QPushButton::clicked, m_browser, &QTextBrowser::forward);
    connect(contents, &QPushButton::clicked, this, [this] {
        // The address is empty until a file has been shown, and again after a missing one; the
        // button then does nothing.
        if (m_contents.isValid())
            m_browser->setSource(m_contents);
    });
    connect(close, &QPushButton::clicked, this, &QWidget::close);

    resize(520, 560);
}

void HelpViewer::showFile(const QString& path, const QString& bookFolder)
{
    const QFileInfo info(path);
    if (!info.exists()) {
        m_contents = QUrl();
        // The folder name is escaped because characters such as & or < would otherwise be read as
        // markup.
        m_browser->setHtml(QStringLiteral("<h3>Help is not available</h3><p>The help book was not found in %1.</p>")
                               .arg(bookFolder.toHtmlEscaped()));
        return;
    }
    // Contents leads to the index.html in the same folder as the shown file, whichever topic was
    // opened.
    m_contents = QUrl::fromLocalFile(QFileInfo(info.dir(), QStringLiteral("index.html")).absoluteFilePath());
    m_browser->setSource(QUrl::fromLocalFile(info.absoluteFilePath()));
}

QUrl HelpViewer::source() const
{
    return m_browser->source();
}

} // namespace trendmill
