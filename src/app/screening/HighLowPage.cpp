#include "app/screening/HighLowPage.h"

#include "app/shell/LayoutBuilder.h"
#include "app/shell/ResizeRules.h"

#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QSpinBox>

namespace trendmill {

HighLowPage::HighLowPage(TForm1& form, const Controls& c) : QObject(nullptr), m_form(form)
{
    c.bind(page, "tabHighLow");
    c.bind(lblHighLow1, "lblHighLow1");
    c.bind(spnHighLow, "spnHighLow");
    c.bind(lblHighLow2, "lblHighLow2");
    c.bind(lstHighLowRange, "lstHighLowRange");
    c.bind(lblHighs, "lblHighs");
    c.bind(lstNearHigh, "lstNearHigh");
    c.bind(lblLows, "lblLows");
    c.bind(lstNearLow, "lstNearLow");
}

void HighLowPage::updateHighLowLists() {}

void HighLowPage::autoSelectHighLowItem() {}

void HighLowPage::pageShown() {}

void HighLowPage::layoutPage(const ResizeLayout& r)
{
    lstNearHigh->resize(lstNearHigh->width(), r.nearListsHeight);
    lstNearLow->resize(lstNearLow->width(), r.nearListsHeight);
}

} // namespace trendmill
