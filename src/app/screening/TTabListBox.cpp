#include "app/screening/TTabListBox.h"

#include <QPainter>
#include <QStyledItemDelegate>

#include <algorithm>

namespace trendmill {

namespace {

// Draws the text before the tab at the item's left and the text after it from
// the tab stop on.
class TabDelegate : public QStyledItemDelegate {
  public:
    explicit TabDelegate(TTabListBox* list) : QStyledItemDelegate(list), m_list(list) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const QString text = index.data(Qt::DisplayRole).toString();
        const int tab = text.indexOf(QLatin1Char('\t'));
        if (tab < 0)
            return QStyledItemDelegate::paint(painter, option, index);
        QStyleOptionViewItem opt = option;
        initStyleOption(&opt, index);
        opt.text.clear();
        QWidget* w = m_list;
        w->style()->drawControl(QStyle::CE_ItemViewItem, &opt, painter, w);

        const QRect r = opt.rect.adjusted(3, 0, -2, 0);
        painter->save();
        painter->setPen(
            opt.palette.color(opt.state & QStyle::State_Selected ? QPalette::HighlightedText : QPalette::Text));
        painter->drawText(r, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, text.left(tab));
        // The text after the tab starts at the first tab stop past the name
        // (the stops repeat at the same distance).
        const int stop = std::max(1, m_list->tabStopPixels());
        const int nameWidth = opt.fontMetrics.horizontalAdvance(text.left(tab));
        int x = stop;
        while (x <= nameWidth)
            x += stop;
        const QRect after(r.left() + x, r.top(), r.width() - x, r.height());
        painter->drawText(after, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, text.mid(tab + 1));
        painter->restore();
    }

  private:
    TTabListBox* m_list;
};

} // namespace

TTabListBox::TTabListBox(QWidget* parent) : ListBox(parent)
{
    setSelectionMode(QAbstractItemView::SingleSelection);
    setItemDelegate(new TabDelegate(this));
}

void TTabListBox::setTabStop(int dialogUnits)
{
    m_tabStop = dialogUnits;
    viewport()->update();
}

int TTabListBox::tabStopPixels() const
{
    return m_tabStop * fontMetrics().averageCharWidth() / 4;
}

} // namespace trendmill
