/*
 * Intercepts clicks on the main window while help mode is on or a backtest runs. An
 * application-wide event filter catches mouse presses before their widget sees them, while
 * handlers reached in other ways ask hintDown() or hintDown2(). Help mode has no flag of its own:
 * it is the checked state of the hint button, which openHelpAndRelease() clears.
 */
#include "app/shell/ClickGate.h"

#include "app/shell/HelpSystem.h"
#include "app/shell/LayoutBuilder.h"
#include "app/shell/PageControl.h"

#include <QApplication>
#include <QMouseEvent>

namespace trendmill {

ClickGate::ClickGate(QWidget* window, QAbstractButton* hintButton, HelpSystem& help)
    : QObject(window), m_window(window), m_hint(hintButton), m_help(help)
{
    qApp->installEventFilter(this);
}

ClickGate::~ClickGate()
{
    qApp->removeEventFilter(this);
    if (m_cursorSet)
        QApplication::restoreOverrideCursor();
}

void ClickGate::setBacktest(std::function<bool()> isRunning, std::function<void()> cancel)
{
    m_backtestRunning = std::move(isRunning);
    m_cancelBacktest = std::move(cancel);
}

bool ClickGate::helpMode() const
{
    return m_hint && m_hint->isChecked();
}

bool ClickGate::hintDown(QWidget* control)
{
    // The backtest rule comes before the null check, so hintDown(nullptr) still cancels a running
    // backtest. The callbacks are tested first because calling an empty std::function throws.
    if (m_backtestRunning && m_backtestRunning()) {
        if (m_cancelBacktest)
            m_cancelBacktest();
        return true;
    }
    if (!control || !helpMode())
        return false;
    openHelpAndRelease(helpContextFor(control));
    return true;
}

bool ClickGate::hintDown2(int helpContext)
{
    if (!helpMode())
        return false;
    openHelpAndRelease(helpContext);
    return true;
}

void ClickGate::openHelpAndRelease(int helpContext)
{
    m_help.showTopic(helpContext);
    if (m_hint)
        m_hint->setChecked(false);
}

void ClickGate::setHelpCursor(bool on)
{
    // Override cursors form a stack shared by the whole application. The flag makes repeated calls
    // harmless by pairing each push with exactly one pop.
    if (on && !m_cursorSet) {
        QApplication::setOverrideCursor(Qt::WhatsThisCursor);
        m_cursorSet = true;
    } else if (!on && m_cursorSet) {
        QApplication::restoreOverrideCursor();
        m_cursorSet = false;
    }
}

int ClickGate::helpContextFor(const QWidget* w) const
{
    // The search climbs to the nearest widget with a context. A label without one, on a page with
    // context 30, gives 30.
    for (; w; w = w->parentWidget()) {
        if (auto* pc = qobject_cast<const PageControl*>(w)) {
            if (pc->currentPage())
                return helpContextOf(pc->currentPage());
        }
        const int context = helpContextOf(w);
        if (context >= 0)
            return context;
        if (w == m_window)
            break;
    }
    return kWindowHelpContext;
}

bool ClickGate::isGated(const QWidget* w) const
{
    // The nearest widget carrying a help context or the gated property decides. One with a context
    // but no such property counts as not gated, whatever its parents say.
    for (; w && w != m_window; w = w->parentWidget()) {
        if (qobject_cast<const PageControl*>(w))
            return true;
        if (helpContextOf(w) >= 0 || w->property(kGatedProperty).isValid())
            return w->property(kGatedProperty).toBool();
    }
    return false;
}

bool ClickGate::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonDblClick && type != QEvent::MouseButtonRelease)
        return false;
    if (!watched->isWidgetType())
        return false;
    auto* w = static_cast<QWidget*>(watched);
    if (!m_window || w->window() != m_window)
        return false;

    if (type == QEvent::MouseButtonRelease) {
        // A press that was taken must have its release taken too, or the control would get a
        // release without a press.
        if (!m_swallowRelease)
            return false;
        m_swallowRelease = false;
        return true;
    }

    if (helpMode()) {
        // "?" itself ends the mode as a toggle.
        for (const QWidget* p = w; p; p = p->parentWidget())
            if (p == m_hint)
                return false;
        openHelpAndRelease(helpContextFor(w));
        m_swallowRelease = true;
        return true;
    }
    // Help mode was handled above, so a press made in it opens a topic and leaves the backtest
    // running.
    if (m_backtestRunning && isGated(w) && m_backtestRunning()) {
        if (m_cancelBacktest)
            m_cancelBacktest();
        m_swallowRelease = true;
        return true;
    }
    return false;
}

} // namespace trendmill
