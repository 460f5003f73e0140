#include "app/screening/AveragesPage.h"

#include "app/shell/ClickGate.h"
#include "app/shell/LayoutBuilder.h"
#include "app/shell/ListBoxes.h"
#include "app/shell/ResizeRules.h"
#include "app/shell/TForm1.h"
#include "screening/Crossings.h"
#include "screening/ListCollation.h"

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

void AveragesPage::connectHandlers()
{
    ClickGate& gate = m_form.gate();
    gate.connectCheck(chkRecentCrossing, this, [this] { populateUpDownLists(); });
    gate.connectCheck(chkRising, this, [this] { populateUpDownLists(); });
    gate.connectCheck(chkFalling, this, [this] { populateUpDownLists(); });
    connect(spnCrossing, &QSpinBox::textChanged, this, &AveragesPage::spnCrossingChange);
    lblCrossing->setText(QString::fromLatin1(dayOrDays(spnCrossing->text().toStdString())));

    new ListClickWatcher(lstMovingUp, this, [this] {
        if (!m_form.gate().hintDown(lstMovingUp))
            lstMovingUpClick();
    });
    new ListClickWatcher(lstMovingDown, this, [this] {
        if (!m_form.gate().hintDown(lstMovingDown))
            lstMovingDownClick();
    });
}

void AveragesPage::populateUpDownLists()
{
    const AveragingSettings& av = m_form.averaging();
    CrossingSettings settings;
    settings.periods = orderAveragePeriods(av.a, av.b);
    settings.kind = optSimple->isChecked() ? AverageKind::Simple : AverageKind::Exponential;
    settings.crossingCheck = chkRecentCrossing->isChecked();
    settings.crossingDays = spnCrossing->value();
    settings.rising = chkRising->isChecked();
    settings.falling = chkFalling->isChecked();

    CrossingLists lists = trendmill::populateUpDownLists(m_form.store(), m_form.priceFilter(), settings);
    setListItems(lstMovingUp, m_above, std::move(lists.above.items));
    setListItems(lstMovingDown, m_below, std::move(lists.below.items));
    lblMovingUp->setText(QString::fromStdString(lists.above.caption));
    lblMovingDown->setText(QString::fromStdString(lists.below.caption));
    autoSelectAverageItem();
}

void AveragesPage::autoSelectAverageItem()
{
    const std::string& name = m_form.currentShare().name;
    selectRow(lstMovingUp, indexOfListText(m_above, name));
    selectRow(lstMovingDown, indexOfListText(m_below, name));
}

void AveragesPage::pageShown()
{
    autoSelectAverageItem();
}

void AveragesPage::spnCrossingChange()
{
    const std::string text = spnCrossing->text().toStdString();
    if (!processSpinEdit(text, spnCrossing->minimum(), spnCrossing->maximum()))
        return;
    lblCrossing->setText(QString::fromLatin1(dayOrDays(text)));
    if (chkRecentCrossing->isChecked())
        populateUpDownLists();
}

void AveragesPage::lstMovingUpClick()
{
    clearListSelection(lstMovingDown);
    if (selectedRow(lstMovingUp) >= 0)
        m_form.updateRightControls(selectedText(lstMovingUp));
}

void AveragesPage::lstMovingDownClick()
{
    clearListSelection(lstMovingUp);
    if (selectedRow(lstMovingDown) >= 0)
        m_form.updateRightControls(selectedText(lstMovingDown));
}

void AveragesPage::layoutPage(const ResizeLayout& r)
{
    lstMovingUp->resize(lstMovingUp->width(), r.movingListsHeight);
    lstMovingDown->resize(lstMovingDown->width(), r.movingListsHeight);
    chkRising->move(chkRising->x(), r.risingTop);
    chkFalling->move(chkFalling->x(), r.risingTop);
}

} // namespace trendmill
