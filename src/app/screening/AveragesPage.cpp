#include "app/screening/AveragesPage.h"

#include "app/shell/LayoutBuilder.h"
#include "app/shell/ResizeRules.h"

#include <QCheckBox>
#include <QLabel>
#include <QListWidget>
#include <QRadioButton>
#include <QSpinBox>

namespace trendmill {

AveragesPage::AveragesPage(TForm1& form, const Controls& c) : QObject(nullptr), m_form(form)
{
    c.bind(page, "tabAverages");
    c.bind(lblAverage1, "lblAverage1");
    c.bind(spnAverage1, "spnAverage1");
    c.bind(lblAverage2, "lblAverage2");
    c.bind(spnAverage2, "spnAverage2");
    c.bind(optSimple, "optSimple");
    c.bind(optExp, "optExp");
    c.bind(chkRecentCrossing, "chkRecentCrossing");
    c.bind(spnCrossing, "spnCrossing");
    c.bind(lblCrossing, "lblCrossing");
    c.bind(lblMovingUp, "lblMovingUp");
    c.bind(lstMovingUp, "lstMovingUp");
    c.bind(lblMovingDown, "lblMovingDown");
    c.bind(lstMovingDown, "lstMovingDown");
    c.bind(chkRising, "chkRising");
    c.bind(chkFalling, "chkFalling");
}

void AveragesPage::populateUpDownLists() {}

void AveragesPage::autoSelectAverageItem() {}

void AveragesPage::pageShown() {}

void AveragesPage::layoutPage(const ResizeLayout& r)
{
    lstMovingUp->resize(lstMovingUp->width(), r.movingListsHeight);
    lstMovingDown->resize(lstMovingDown->width(), r.movingListsHeight);
    chkRising->move(chkRising->x(), r.risingTop);
    chkFalling->move(chkFalling->x(), r.risingTop);
}

} // namespace trendmill
