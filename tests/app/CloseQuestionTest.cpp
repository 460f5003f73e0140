/*
 * Closes the main window with different unsaved changes and checks whether a question is asked,
 * what it says and what reaches the disk. Each test makes its own FormFixture, so the data folder
 * and the prompts start fresh. An answer is queued before the close that uses it, and the recorded
 * questions and errors are read afterwards, which works because a closed window stays alive until
 * the fixture's next start.
 */
#include "AppTest.h"
#include "FormFixture.h"
#include "app/portfolio/PortfolioPage.h"
#include "app/shell/HelpSystem.h"
#include "app/shell/TransientNote.h"

#include <QComboBox>
#include <QPushButton>
#include <QtTest>

#include <fstream>

using namespace trendmill;
using namespace trendmill::test;

namespace {

// A file that cannot be opened reads as an empty string, as the iterator is then at its end at
// once.
std::string fileBytes(const std::filesystem::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

} // namespace

class CloseQuestionTest : public QObject {
    Q_OBJECT
  private Q_SLOTS:
    void namesThePortfolioThenTheMarkets_data();
    void namesThePortfolioThenTheMarkets();
    void nothingToSaveClosesWithoutAQuestion();
    void refusedWhileExitIsDisabled();
    void saveErrorsAreShownAndNothingIsLost();
};

void CloseQuestionTest::namesThePortfolioThenTheMarkets_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("closes");
    QTest::addColumn<bool>("saved");
    QTest::newRow("Cancel") << int(Answer::Cancel) << false << false;
    QTest::newRow("No") << int(Answer::No) << true << false;
    QTest::newRow("Yes") << int(Answer::Yes) << true << true;
}

void CloseQuestionTest::namesThePortfolioThenTheMarkets()
{
    QFETCH(int, answer);
    QFETCH(bool, closes);
    QFETCH(bool, saved);

    FormFixture fx;
    // Written before start() so that the window finds the portfolio as it loads; the temporary
    // stream closes at the end of this statement.
    std::ofstream(fx.dataDir() / "Growth.dat", std::ios::binary) << std::string(40, '\0');
    TForm1& f = fx.start();
    QCOMPARE(f.page<PortfolioPage>().lstPortfolio->currentText(), QStringLiteral("Growth"));
    f.help().showTopic(70);
    const std::string before = fileBytes(fx.dataDir() / "CAL.mkt");
    // Marked in the reverse of the order expected in the question, so the text cannot simply
    // follow the order of the edits.
    fx.markModified("CAL");
    fx.markModified("ALD");
    f.setPortfolioModified(true);
    fx.prompts().answers.push_back(Answer(answer));

    QCOMPARE(fx.closeForm(), closes);
    QCOMPARE(fx.prompts().questions.size(), size_t(1));
    QCOMPARE(QString::fromStdString(fx.prompts().questions[0].text),
             QStringLiteral("Do you want to save changes to the following: Growth, ALD, CAL?"));
    QVERIFY(fx.prompts().questions[0].buttons == Buttons::YesNoCancel);

    // markModified only sets a flag, so a save may write the same bytes again; the backup file
    // then shows that it took place.
    const bool rewritten =
        fileBytes(fx.dataDir() / "CAL.mkt") != before || std::filesystem::exists(fx.dataDir() / "CAL.bak");
    QCOMPARE(rewritten, saved);
    if (!closes) {
        QVERIFY(f.isVisible());
        QVERIFY(f.help().isOpen());
        QVERIFY(f.btnSave->isEnabled());
    } else {
        // Settings were written; the help viewer went with the window.
        QVERIFY(FormFixture::settings()->contains("defaults"));
    }
}

void CloseQuestionTest::nothingToSaveClosesWithoutAQuestion()
{
    FormFixture fx;
    TForm1& f = fx.form();
    f.help().showDefault();
    HelpSystem* help = &f.help();
    QVERIFY(help->isOpen());
    QVERIFY(fx.closeForm());
    QVERIFY(fx.prompts().questions.empty());
}

void CloseQuestionTest::refusedWhileExitIsDisabled()
{
    FormFixture fx;
    TForm1& f = fx.form();
    f.btnExit->setEnabled(false); // as during a price update
    QVERIFY(!f.close());
    QVERIFY(fx.prompts().questions.empty());
    // The missing key shows that a refused close stops before the settings are written.
    QVERIFY(!FormFixture::settings()->contains("defaults"));
    f.btnExit->setEnabled(true);
    QVERIFY(fx.closeForm());
}

// BRW.bak is made a directory with something in it, which neither a plain remove nor a rename can
// replace.
void CloseQuestionTest::saveErrorsAreShownAndNothingIsLost()
{
    FormFixture fx;
    TForm1& f = fx.form();
    // A backup that cannot be replaced makes the save of BRW fail.
    std::filesystem::create_directories(fx.dataDir() / "BRW.bak" / "in-the-way");
    fx.markModified("BRW");

    QTest::mouseClick(f.btnSave, Qt::LeftButton);
    QCOMPARE(fx.prompts().errors.size(), size_t(1));
    QVERIFY(f.lblNote->isHidden()); // nothing was saved
    QVERIFY(f.store().slots[size_t(fx.slotOf("BRW"))].modified);
    QVERIFY(f.btnSave->isEnabled());

    // Yes saves again inside the close; the second failure has to keep the window open, and No
    // then gives up the change.
    fx.prompts().answers.push_back(Answer::Yes);
    QVERIFY(!fx.closeForm());
    // The list of errors is never cleared here, so the count includes the one from the button.
    QCOMPARE(fx.prompts().errors.size(), size_t(2));
    QVERIFY(f.isVisible());

    fx.prompts().answers.push_back(Answer::No);
    QVERIFY(fx.closeForm());
}

TRENDMILL_APP_TEST(CloseQuestionTest)
#include "CloseQuestionTest.moc"
