#pragma once

#include "app/shell/Page.h"
#include "screening/Movers.h"

#include <QDate>

class QComboBox;
class QDateEdit;
class QLabel;
class QWidget;

namespace trendmill {

class Controls;
class TTabListBox;

// The "Risers && Fallers" page: shares that rose or fell between two days.
class MoversPage : public Page {
    Q_OBJECT
  public:
    MoversPage(WindowState& state, ClickGate& gate, const Controls& controls);

    QWidget* page = nullptr;
    QLabel* lblFrom = nullptr;
    QDateEdit* pickerFrom = nullptr;
    QLabel* lblTo = nullptr;
    QDateEdit* pickerTo = nullptr;
    QLabel* lblPeriod = nullptr;
    QComboBox* comboPeriod = nullptr;
    QLabel* lblRisers = nullptr;
    TTabListBox* lstRisers = nullptr; // the risers list
    QLabel* lblFallers = nullptr;
    TTabListBox* lstFallers = nullptr; // the fallers list

    // The page.
    QWidget* widget() const override { return page; }
    void layoutPage(const ResizeLayout& r) override;
    void pageShown() override;
    void rebuildLists() override { updateMoversLists(); }
    void rebuildPriceLists() override { updateMoversLists(); }
    void currentShareChanged(bool shown) override;
    QList<QWidget*> shareLists() const override;
    void connectHandlers() override;

    // Rebuilds both lists with their counts and re-selects the current share.
    void updateMoversLists();
    // Selects the current share in both lists (or nothing where it is absent).
    void autoSelectMoversItem();

    // The two dates and the period as the controls show them.
    MoversChoice choice() const;
    void setChoice(const MoversChoice& c);

    // Handlers.
    void comboPeriodChange();
    // A date picker's calendar closed (or its typed date was confirmed).
    void pickerToCloseUp();
    void pickerFromCloseUp();
    void lstRisersClick();
    void lstFallersClick();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    std::vector<std::string> m_risers; // the items shown
    std::vector<std::string> m_fallers;
    // The dates the lists were last built for: a typed date that differs
    // counts as a close-up.
    QDate m_builtFrom;
    QDate m_builtTo;
};

} // namespace trendmill
