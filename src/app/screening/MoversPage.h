#pragma once

#include <QObject>

class QComboBox;
class QDateEdit;
class QLabel;
class QWidget;

namespace trendmill {

class Controls;
class TForm1;
class TTabListBox;
struct ResizeLayout;

// The "Risers && Fallers" page: shares that rose or fell between two days.
class MoversPage : public QObject {
    Q_OBJECT
  public:
    MoversPage(TForm1& form, const Controls& controls);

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

    // Hooks the window calls; the movers lists fill them.
    void updateMoversLists();
    void autoSelectMoversItem();
    void pageShown();

    void layoutPage(const ResizeLayout& r);

  private:
    TForm1& m_form;
};

} // namespace trendmill
