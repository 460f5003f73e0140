/*
 * Draws and runs a strip of tabs over child pages, of which the current one is shown. layoutTabs
 * computes the tab rectangles, the row count and the geometry of the pages; painting, hit testing
 * and pageHeight build on what it leaves, so it runs again after a page is added, a resize or a
 * font change. Clicks and arrow keys go through setCurrentIndex, which swaps the pages and then
 * emits currentChanged.
 */
#include "app/shell/PageControl.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionFocusRect>
#include <QStyleOptionTabWidgetFrame>
#include <QTabBar>

namespace trendmill {

namespace {

constexpr int kTopMargin = 2;
constexpr int kRowHeight = 19;
constexpr int kSideMargin = 2;
constexpr int kTabPadding = 12;
constexpr int kMinTabWidth = 36;

// Insets of the pages inside the frame under the tabs.
constexpr int kPageLeft = 4;
constexpr int kPageTop = 3;
constexpr int kPageRight = 4;
constexpr int kPageBottom = 4;

} // namespace

PageControl::PageControl(QWidget* parent) : QWidget(parent)
{
    // Without tracking, move events arrive only while a button is held, and the hover highlight
    // needs them all the time.
    setMouseTracking(true);
    // The Tab key gives the control focus; a click on it does not.
    setFocusPolicy(Qt::TabFocus);
    setAttribute(Qt::WA_Hover);
}

int PageControl::addPage(QWidget* page, const QString& caption)
{
    page->setParent(this);
    page->setAutoFillBackground(false);
    m_tabs.push_back({page, caption, {}, 0});
    const int index = count() - 1;
    // The first page becomes current without currentChanged being emitted, so a listener must read
    // currentIndex for the starting page.
    if (m_current < 0) {
        m_current = index;
        page->show();
    } else {
        page->hide();
    }
    layoutTabs();
    return index;
}

QWidget* PageControl::page(int index) const
{
    if (index < 0 || index >= count())
        return nullptr;
    return m_tabs[size_t(index)].page;
}

int PageControl::indexOf(const QWidget* page) const
{
    for (int i = 0; i < count(); ++i)
        if (m_tabs[size_t(i)].page == page)
            return i;
    return -1;
}

QString PageControl::caption(int index) const
{
    if (index < 0 || index >= count())
        return {};
    return m_tabs[size_t(index)].caption;
}

void PageControl::setCurrentIndex(int index)
{
    // This also absorbs the -1 that setCurrentPage passes on for a widget that is not a page here.
    if (index < 0 || index >= count() || index == m_current)
        return;
    // Must be read before m_current changes, because currentPage looks the page up through it.
    QWidget* old = currentPage();
    m_current = index;
    currentPage()->show();
    if (old)
        old->hide();
    update();
    // Emitted last, so slots already find the new index and the new page in place.
    Q_EMIT currentChanged(index);
}

int PageControl::pageHeight() const
{
    return pageRect().height();
}

QRect PageControl::tabRect(int index) const
{
    if (index < 0 || index >= count())
        return {};
    return m_tabs[size_t(index)].rect;
}

int PageControl::tabAt(const QPoint& p) const
{
    for (int i = 0; i < count(); ++i)
        if (m_tabs[size_t(i)].rect.contains(p))
            return i;
    return -1;
}

int PageControl::tabsBottom() const
{
    return kTopMargin + m_rows * kRowHeight;
}

QRect PageControl::pageRect() const
{
    const int top = tabsBottom() + kPageTop;
    return QRect(kPageLeft, top, std::max(0, width() - kPageLeft - kPageRight),
                 std::max(0, height() - top - kPageBottom));
}

void PageControl::layoutTabs()
{
    const int available = std::max(1, width() - 2 * kSideMargin);
    const QFontMetrics fm(font());

    // Fill the rows in order, then let the tabs of each row share its width.
    std::vector<std::vector<int>> rows(1);
    // For 245 available pixels and natural widths 90, 90 and 80, the first two make 180; the third
    // would make 260, so it opens a second row.
    int used = 0;
    std::vector<int> natural(m_tabs.size());
    for (size_t i = 0; i < m_tabs.size(); ++i) {
        QString shown = m_tabs[i].caption;
        // Measures the text as it is drawn, where "&&" takes the width of one "&".
        shown.replace("&&", "&");
        natural[i] = std::max(kMinTabWidth, fm.horizontalAdvance(shown) + kTabPadding);
        // The empty check keeps a tab wider than the whole row on a row of its own instead of
        // leaving a blank row before it.
        if (!rows.back().empty() && used + natural[i] > available) {
            rows.emplace_back();
            used = 0;
        }
        rows.back().push_back(int(i));
        used += natural[i];
    }
    // rows starts with one empty row, so having no tabs needs its own case to count as zero rows.
    m_rows = m_tabs.empty() ? 0 : int(rows.size());

    for (int r = 0; r < int(rows.size()); ++r) {
        const auto& row = rows[size_t(r)];
        int sum = 0;
        for (int i : row)
            sum += natural[size_t(i)];
        const int extra = std::max(0, available - sum);
        int x = kSideMargin;
        // given is the spare width handed out so far. With 65 spare pixels and two tabs, the first
        // gets 65 * 1 / 2 = 32 and the last 65 - 32 = 33, so the row ends exactly at the margin.
        int given = 0;
        for (size_t k = 0; k < row.size(); ++k) {
            const int i = row[k];
            // Spread the spare width evenly; the last tab takes the rounding.
            int share = (k + 1 == row.size()) ? extra - given : extra * int(k + 1) / int(row.size()) - given;
            given += share;
            const int w = natural[size_t(i)] + share;
            m_tabs[size_t(i)].rect = QRect(x, kTopMargin + r * kRowHeight, w, kRowHeight);
            m_tabs[size_t(i)].row = r;
            x += w;
        }
    }

    // pageRect depends on m_rows, so it is read only after the rows are counted. Hidden pages are
    // sized too and have the right geometry when they are shown.
    const QRect pr = pageRect();
    for (auto& t : m_tabs)
        t.page->setGeometry(pr);
    update();
}

void PageControl::resizeEvent(QResizeEvent*)
{
    layoutTabs();
}

void PageControl::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::FontChange)
        layoutTabs();
    QWidget::changeEvent(event);
}

void PageControl::paintEvent(QPaintEvent*)
{
    QPainter p(this);

    QStyleOptionTabWidgetFrame frame;
    frame.initFrom(this);
    frame.rect = QRect(0, tabsBottom(), width(), height() - tabsBottom());
    frame.shape = QTabBar::RoundedNorth;
    frame.lineWidth = style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, this);
    style()->drawPrimitive(QStyle::PE_FrameTabWidget, &frame, &p, this);

    // Unselected tabs first, so that the selected one is drawn over its
    // neighbours and joins the frame below it.
    p.setRenderHint(QPainter::Antialiasing, false);
    const QPalette& pal = palette();
    auto drawTab = [&](int i) {
        const Tab& t = m_tabs[size_t(i)];
        const bool selected = i == m_current;
        // Tabs give up their last column as a gap. The selected one then grows a pixel on every
        // side, and the others start a pixel lower, which leaves room for its bottom edge when it
        // stands in an upper row.
        QRect r = t.rect.adjusted(0, 0, -1, 0);
        if (selected)
            r.adjust(-1, -1, 1, 1);
        else
            r.adjust(0, 1, 0, 0);
        QColor fill = selected ? pal.color(QPalette::Window) : pal.color(QPalette::Button).darker(104);
        if (!selected && i == m_hover)
            fill = pal.color(QPalette::Midlight);
        p.fillRect(r.adjusted(1, 1, 0, 0), fill);
        p.setPen(pal.color(QPalette::Mid));
        p.drawLine(r.left(), r.bottom(), r.left(), r.top() + 1);
        p.drawLine(r.left() + 1, r.top(), r.right() - 1, r.top());
        p.drawLine(r.right(), r.top() + 1, r.right(), r.bottom());
        // In the last row the grown tab's bottom line falls on the first line of the frame, so
        // drawing it in the fill colour removes the border between tab and page.
        if (selected) {
            // Open towards the page.
            p.setPen(fill);
            p.drawLine(r.left() + 1, r.bottom(), r.right() - 1, r.bottom());
        } else if (i == m_hover) {
            p.setPen(pal.color(QPalette::Highlight));
            p.drawLine(r.left() + 1, r.top() + 1, r.right() - 1, r.top() + 1);
        }
        p.setPen(pal.color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::ButtonText));
        const QRect text = r.adjusted(2, selected ? 1 : 0, -2, 0);
        p.drawText(text, Qt::AlignCenter | Qt::TextShowMnemonic | Qt::TextSingleLine, t.caption);
        if (selected && hasFocus()) {
            QStyleOptionFocusRect focus;
            focus.initFrom(this);
            focus.rect = text.adjusted(2, 2, -2, -2);
            style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &p, this);
        }
    };
    for (int i = 0; i < count(); ++i)
        if (i != m_current)
            drawTab(i);
    if (m_current >= 0)
        drawTab(m_current);
}

void PageControl::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const int i = tabAt(event->position().toPoint());
    if (i >= 0)
        setCurrentIndex(i);
}

void PageControl::mouseMoveEvent(QMouseEvent* event)
{
    const int i = tabAt(event->position().toPoint());
    // Repaints only when the pointer crosses to another tab, not on every move.
    if (i != m_hover) {
        m_hover = i;
        update();
    }
}

void PageControl::leaveEvent(QEvent*)
{
    if (m_hover >= 0) {
        m_hover = -1;
        update();
    }
}

void PageControl::keyPressEvent(QKeyEvent* event)
{
    // With no tabs the modulo below would divide by zero.
    if (count() == 0)
        return QWidget::keyPressEvent(event);
    switch (event->key()) {
    case Qt::Key_Left:
        // Adding count() - 1 steps back without going negative: from tab 0 of 7, (0 + 6) % 7 wraps
        // to tab 6.
        setCurrentIndex((m_current + count() - 1) % count());
        break;
    case Qt::Key_Right:
        setCurrentIndex((m_current + 1) % count());
        break;
    default:
        QWidget::keyPressEvent(event);
    }
}

} // namespace trendmill
