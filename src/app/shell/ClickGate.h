#pragma once

#include <QAbstractButton>
#include <QObject>
#include <QPointer>
#include <QSignalBlocker>

#include <functional>
#include <type_traits>
#include <utility>

namespace trendmill {

class HelpSystem;

// The click gate. Every click handler of the main window passes it first:
//
//   1. while a backtest runs, the click cancels the backtest and does nothing else;
//   2. in help-on-click mode ("?" pressed down) the click opens the help topic
//      of the control instead, and the mode ends.
//
// How to use it (every page and every later command does it this way):
//
//   // a button, list or spin edit: the handler runs only when the gate lets the click through
//   form.gate().connect(btnSave, &QPushButton::clicked, &form, &TForm1::btnSaveClick);
//   form.gate().connect(lstNearHigh, &QListWidget::itemClicked, this, [this] { lstNearHighClick(); });
//
//   // a check box: when the gate takes the click, the tick is put back as it was
//   form.gate().connectCheck(chkRising, this, [this] { populateUpDownLists(); });
//
//   // a handler that consults the gate but goes on whatever it answers, or one
//   // with its own originating control: call it directly
//   form.gate().hintDown(optSimple);
//   if (form.gate().hintDown(origin)) return;
//
//   // the graph and the result map pass a fixed help context
//   if (form.gate().hintDown2(160)) return;
//
// Mouse presses are also checked before they reach a control: in help mode a
// press on any control of the window opens that control's topic (the nearest
// one up the parents; the window's own topic 40 for its background, the
// active page's topic for the page control's tabs) and the control never sees
// the press; while a backtest runs, a press on a gated control (buttons, lists,
// check boxes, option buttons, spin edits, grids, pages) cancels it. So a
// handler connected through the gate is reached in help mode only from the
// keyboard, and then the gate shows the help too.
class ClickGate : public QObject {
    Q_OBJECT
  public:
    ClickGate(QWidget* window, QAbstractButton* hintButton, HelpSystem& help);
    ~ClickGate() override;

    // How the gate asks about and cancels a running backtest.
    void setBacktest(std::function<bool()> isRunning, std::function<void()> cancel);

    // True when the click on `control` is taken (the caller then does nothing
    // else). With no control only the backtest rule applies.
    bool hintDown(QWidget* control);
    // The same for a fixed help context; it does not cancel a backtest.
    bool hintDown2(int helpContext);

    bool helpMode() const;
    // The help cursor while "?" is down (btnHintClick), the normal one otherwise.
    void setHelpCursor(bool on);
    // The help context shown for a click on `w` in help mode.
    int helpContextFor(const QWidget* w) const;

    template <typename Sender, typename SignalOwner, typename... Args, typename Context, typename Handler>
    QMetaObject::Connection connect(Sender* sender, void (SignalOwner::*signal)(Args...), Context* context,
                                    Handler handler)
    {
        return QObject::connect(sender, signal, context, [this, sender, context, handler](Args... args) {
            if (hintDown(sender))
                return;
            call(context, handler, std::forward<Args>(args)...);
        });
    }

    template <typename Context, typename Handler>
    QMetaObject::Connection connectCheck(QAbstractButton* box, Context* context, Handler handler)
    {
        return QObject::connect(box, &QAbstractButton::clicked, context, [this, box, context, handler](bool checked) {
            if (hintDown(box)) {
                const QSignalBlocker block(box);
                box->setChecked(!checked);
                return;
            }
            call(context, handler, checked);
        });
    }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    template <typename Context, typename Handler, typename... Args>
    static void call(Context* context, const Handler& handler, Args&&... args)
    {
        if constexpr (std::is_member_function_pointer_v<Handler>) {
            if constexpr (std::is_invocable_v<Handler, Context*, Args...>)
                std::invoke(handler, context, std::forward<Args>(args)...);
            else
                std::invoke(handler, context);
        } else {
            if constexpr (std::is_invocable_v<Handler, Args...>)
                std::invoke(handler, std::forward<Args>(args)...);
            else
                std::invoke(handler);
        }
    }

    void openHelpAndRelease(int helpContext);
    bool isGated(const QWidget* w) const;

    QPointer<QWidget> m_window;
    QPointer<QAbstractButton> m_hint;
    HelpSystem& m_help;
    std::function<bool()> m_backtestRunning;
    std::function<void()> m_cancelBacktest;
    bool m_cursorSet = false;
    bool m_swallowRelease = false;
};

} // namespace trendmill
