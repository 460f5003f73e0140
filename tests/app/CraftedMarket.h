#pragma once

#include "app/shell/TForm1.h"
#include "store/Codes.h"
#include "store/DayDate.h"

#include <QListWidget>
#include <QTest>

#include <string>
#include <utility>
#include <vector>

namespace trendmill::test {

struct CraftedShare {
    std::string code;
    std::vector<float> prices; // right-aligned to the market's days
};

// Replaces the contents of a loaded market in memory: `dayCount` calendar
// days from `first`, its index series (a price of 100 every day), then the
// shares; the first `delisted` of them form the delisted block. The lists
// are not rebuilt.
inline MarketSlot& craftMarket(TForm1& f, int slot, CivilDate first, int dayCount,
                               const std::vector<CraftedShare>& shares, int delisted = 0)
{
    MarketSlot& m = f.store().slots[size_t(slot)];
    const std::string index = "^" + f.store().marketFileCode(slot);
    m.codes.clear();
    m.series.clear();
    m.days.clear();
    for (int i = 0; i < dayCount; ++i)
        m.days.push_back(encodeDayDate(addDays(first, i)));
    m.codes += padCode(index);
    m.series.emplace_back(size_t(dayCount), 100.0f);
    for (const CraftedShare& s : shares) {
        m.codes += padCode(s.code);
        m.series.push_back(s.prices);
    }
    m.delisted = uint16_t(delisted);
    return m;
}

// Clicks the item of a list as the user does (scrolled into view first).
inline void clickItem(QListWidget* list, int row, Qt::KeyboardModifiers mods = {})
{
    QListWidgetItem* item = list->item(row);
    list->scrollToItem(item);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, mods, list->visualItemRect(item).center());
}

// The row of the item with exactly this text, or -1.
inline int rowOf(const QListWidget* list, const QString& text)
{
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->text() == text)
            return i;
    return -1;
}

// The selected item's text, or "" when none is selected.
inline QString selectedItemText(const QListWidget* list)
{
    const QList<QListWidgetItem*> items = list->selectedItems();
    return items.size() == 1 ? items.front()->text() : QString();
}

} // namespace trendmill::test
