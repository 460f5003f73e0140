#pragma once

#include "app/shell/TForm1.h"
#include "common/Clock.h"
#include "support/ScriptedPrompts.h"
#include "support/TempDir.h"

#include <QSettings>
#include <QStringList>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

class QListWidget;

namespace trendmill::test {

// The main window on a temporary data folder made by the sample generator
// (three markets), with scripted prompts, a set clock and its settings in a
// temporary folder. Nothing touches the user's files.
class FormFixture {
  public:
    struct Options {
        bool sampleData = true;     // write the sample markets into the data folder
        bool makeDataFolder = true; // false: start without a data folder
        CivilDate today{2024, 3, 15};
    };
    FormFixture();
    explicit FormFixture(Options options);
    ~FormFixture();

    // Starts the window (again, after closeForm, reading the settings it wrote).
    TForm1& start();
    TForm1& form() { return m_form ? *m_form : start(); }
    // Closes the window as the user does; true when it closed. The closed
    // window and its prompts stay for inspection until the next start.
    bool closeForm();

    // The prompts and the clock of the running window.
    ScriptedPrompts& prompts() { return *m_prompts; }
    FixedClock& clock() { return *m_clock; }

    std::filesystem::path dataDir() const { return m_root.path() / "Data"; }
    std::filesystem::path root() const { return m_root.path(); }
    // The program's settings, as stored.
    static std::unique_ptr<QSettings> settings();

    // Marks a loaded market as changed in memory, as an edit does.
    void markModified(const char* marketCode);
    // The slot of a loaded market, or -1.
    int slotOf(const char* marketCode);

  private:
    Options m_options;
    TempDir m_root;
    std::unique_ptr<TForm1> m_form;
    ScriptedPrompts* m_prompts = nullptr;
    FixedClock* m_clock = nullptr;
};

// The help topic file the viewer shows, or "" while it is closed.
QString shownTopic(TForm1& form);

// Item texts of a core list, and of a list box, for comparing the two.
QStringList qtexts(const std::vector<std::string>& items);
QStringList itemsOf(const QListWidget* list);

} // namespace trendmill::test
