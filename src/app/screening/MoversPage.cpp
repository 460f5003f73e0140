#include "app/screening/MoversPage.h"

#include "app/screening/TTabListBox.h"
#include "app/shell/LayoutBuilder.h"
#include "app/shell/ResizeRules.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLabel>

namespace trendmill {

MoversPage::MoversPage(TForm1& form, const Controls& c) : QObject(nullptr), m_form(form)
{
    c.bind(page, "tabMovers");
    c.bind(lblFrom, "lblFrom");
    c.bind(pickerFrom, "pickerFrom");
    c.bind(lblTo, "lblTo");
    c.bind(pickerTo, "pickerTo");
    c.bind(lblPeriod, "lblPeriod");
    c.bind(comboPeriod, "comboPeriod");
    c.bind(lblRisers, "lblRisers");
    c.bind(lstRisers, "lstRisers");
    c.bind(lblFallers, "lblFallers");
    c.bind(lstFallers, "lstFallers");

    // The two movers lists: one tab stop at 58 dialog units.
    lstRisers->setTabStop(58);
    lstFallers->setTabStop(58);
}

void MoversPage::updateMoversLists() {}

void MoversPage::autoSelectMoversItem() {}

void MoversPage::pageShown() {}

void MoversPage::layoutPage(const ResizeLayout& r)
{
    lstRisers->resize(lstRisers->width(), r.moversListHeight);
    lblFallers->move(lblFallers->x(), r.lblFallersTop);
    lstFallers->setGeometry(lstFallers->x(), r.fallersTop, lstFallers->width(), r.moversListHeight);
}

} // namespace trendmill
