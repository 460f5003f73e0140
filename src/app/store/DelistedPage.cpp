#include "app/store/DelistedPage.h"

#include "app/shell/LayoutBuilder.h"
#include "app/shell/ResizeRules.h"

#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>

namespace trendmill {

DelistedPage::DelistedPage(TForm1& form, const Controls& c) : QObject(nullptr), m_form(form)
{
    c.bind(page, "tabDelisted");
    c.bind(btnCombine, "btnCombine");
    c.bind(lblRecentIssues, "lblRecentIssues");
    c.bind(spnRecentDays, "spnRecentDays");
    c.bind(lblRecentDays2, "lblRecentDays2");
    c.bind(lblDelisted, "lblDelisted");
    c.bind(lstDelisted, "lstDelisted");
    c.bind(lstRecentIssues, "lstRecentIssues");
    c.bind(btnSelectAll, "btnSelectAll");
    c.bind(btnDelete, "btnDelete");

    // Nothing is selected yet.
    btnCombine->setEnabled(false);
    btnDelete->setEnabled(false);
    btnSelectAll->setEnabled(false);
}

void DelistedPage::pageShown() {}

void DelistedPage::layoutPage(const ResizeLayout& r)
{
    lstDelisted->resize(lstDelisted->width(), r.delistedHeight);
    btnSelectAll->move(btnSelectAll->x(), r.selectAllTop);
    btnDelete->move(btnDelete->x(), r.deleteTop);
    lstRecentIssues->resize(lstRecentIssues->width(), r.recentIssuesHeight);
}

} // namespace trendmill
