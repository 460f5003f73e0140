/*
 * Runs a main window on a temporary folder and takes it down again. The constructor sets up the
 * folders and the settings path, while the window itself is made by start(), which form() calls
 * when there is none. The window owns its prompts and clock; the fixture keeps plain pointers to
 * them.
 */
#include "FormFixture.h"

#include "app/shell/HelpSystem.h"
#include "sample/SampleData.h"
#include "store/Codes.h"

#include <QApplication>
#include <QListWidget>
#include <QUrl>

namespace trendmill::test {

namespace fs = std::filesystem;

FormFixture::FormFixture() : FormFixture(Options{}) {}

FormFixture::FormFixture(Options options) : m_options(options)
{
    // Affects only QSettings objects made later, so it has to come before the first window.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope,
                       QString::fromStdString((m_root.path() / "settings").string()));
    if (m_options.makeDataFolder) {
        fs::create_directories(dataDir());
        if (m_options.sampleData)
            sample::writeSampleData(dataDir(), {});
    }
}

FormFixture::~FormFixture()
{
    // The window goes while its folder still exists: m_root is destroyed after this body.
    m_form.reset();
    QApplication::processEvents();
}

TForm1& FormFixture::start()
{
    m_form.reset();
    TForm1Options o;
    o.dataDir = dataDir();
    o.helpFolder = QStringLiteral(TRENDMILL_HELP_DIR);
    auto prompts = std::make_unique<ScriptedPrompts>();
    auto clock = std::make_unique<FixedClock>(m_options.today);
    // Taken before the moves below, which empty the unique_ptrs.
    m_prompts = prompts.get();
    m_clock = clock.get();
    o.prompts = std::move(prompts);
    o.clock = std::move(clock);
    m_form = std::make_unique<TForm1>(std::move(o));
    m_form->show();
    QApplication::processEvents();
    return *m_form;
}

bool FormFixture::closeForm()
{
    if (!m_form)
        return true;
    return m_form->close();
}

std::unique_ptr<QSettings> FormFixture::settings()
{
    return std::make_unique<QSettings>(QStringLiteral("Brackfern"), QStringLiteral("Trendmill"));
}

int FormFixture::slotOf(const char* marketCode)
{
    MarketStore& store = form().store();
    // Goes through form(), so asking for a slot starts the window if none is there.
    return store.slotOfMarket(store.keyOfMarket(padCode(marketCode)));
}

void FormFixture::markModified(const char* marketCode)
{
    const int slot = slotOf(marketCode);
    // Without this check -1 would become a huge index in the cast below.
    if (slot < 0)
        throw std::logic_error(std::string("market not loaded: ") + marketCode);
    form().store().slots[size_t(slot)].modified = true;
    form().updateSaveButton();
}

QString shownTopic(TForm1& form)
{
    if (!form.help().isOpen())
        return {};
    return form.help().shownUrl().fileName();
}

QStringList qtexts(const std::vector<std::string>& items)
{
    QStringList out;
    for (const std::string& item : items)
        out.append(QString::fromStdString(item));
    return out;
}

QStringList itemsOf(const QListWidget* list)
{
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        out.append(list->item(i)->text());
    return out;
}

} // namespace trendmill::test
