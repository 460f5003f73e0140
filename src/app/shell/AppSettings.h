#pragma once

#include "settings/SettingsStore.h"

#include <QSettings>

namespace trendmill {

class TForm1;

// The settings store of the running program: QSettings of organisation
// "Brackfern", application "Trendmill". Tests point QSettings at a temporary
// folder (QSettings::setPath).
class QtSettingsStore : public SettingsStore {
  public:
    QtSettingsStore();
    bool keyExists() const override;
    StoredValue value(std::string_view name) const override;
    void setInteger(std::string_view name, int32_t v) override;
    void setText(std::string_view name, std::string_view v) override;
    void remove(std::string_view name) override;
    void sync() { m_settings.sync(); }

  private:
    QSettings m_settings;
};

// The settings as the window's controls and its pages' hold them now.
WindowSettings captureWindowSettings(TForm1& form);
// Puts read settings into the controls (and the window's size and state) and
// the pages'.
void applyWindowSettings(TForm1& form, const WindowSettings& s);

} // namespace trendmill
