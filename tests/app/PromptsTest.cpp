// The real message boxes: default buttons and where they open.
#include "AppTest.h"
#include "app/shell/QtPrompts.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

#include <functional>

using namespace trendmill;

namespace {

// Runs `look` on the message box once it is open, then presses Enter on it.
void onOpenBox(std::function<void(QMessageBox*)> look)
{
    // The timer has no parent and lives on the heap because it must outlive this function. The
    // prompt that follows blocks in its own event loop, and that loop fires the timer. So arm this
    // before the call that opens the box.
    auto* timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, look] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible())
            return;
        // Stopping at once keeps a later tick from handling the same box twice. deleteLater is
        // used because this code runs inside the timer's own signal, where a plain delete would
        // destroy the lambda while it is still running.
        timer->stop();
        timer->deleteLater();
        look(box);
        QTest::keyClick(box, Qt::Key_Return);
    });
    timer->start();
}

} // namespace

// Qt Test runs each private slot as one test. Because a Q_OBJECT class sits in a .cpp file here,
// the .moc include at the end is needed.
class PromptsTest : public QObject {
    Q_OBJECT
  private Q_SLOTS:
    void enterKeepsTheDataOfADestructiveQuestion();
    void boxesOpenOverTheWindow();
};

void PromptsTest::enterKeepsTheDataOfADestructiveQuestion()
{
    QWidget window;
    window.setGeometry(300, 200, 700, 500);
    window.show();
    QtPrompts qtPrompts(&window);
    Prompts& prompts = qtPrompts;

    QString defaultButton;
    // Capturing by reference works because the prompt returns only after its box has closed, while
    // the local is still alive.
    onOpenBox([&](QMessageBox* box) { defaultButton = box->defaultButton()->text(); });
    QCOMPARE(prompts.confirmDestructive("Delete it?", Buttons::YesNo), Answer::No);
    QCOMPARE(defaultButton, QStringLiteral("&No"));

    // Other questions keep Yes as their default.
    onOpenBox([&](QMessageBox* box) { defaultButton = box->defaultButton()->text(); });
    QCOMPARE(prompts.confirm("Save it?", Buttons::YesNoCancel), Answer::Yes);
    QCOMPARE(defaultButton, QStringLiteral("&Yes"));
}

void PromptsTest::boxesOpenOverTheWindow()
{
    QWidget window;
    window.setGeometry(300, 200, 700, 500);
    window.show();
    QtPrompts prompts(&window);
    // Read after show(), because the window's frame is not known before then.
    const QRect frame = window.frameGeometry();

    // With the frame's top at 200, the second row's y of 150 becomes 200. The third row names no
    // corner, as that depends on the box's size.
    struct Row {
        QPoint asked;
        QPoint expected; // null: anywhere over the window
    };
    // A place over the window is kept; one off it moves to the nearest place over it.
    for (const Row& r :
         {Row{frame.topLeft() + QPoint(261, 132), frame.topLeft() + QPoint(261, 132)},
          Row{QPoint(10, 150), QPoint(frame.left(), std::max(150, frame.top()))}, Row{QPoint(5000, 5000), QPoint()}}) {
        QRect at;
        onOpenBox([&](QMessageBox* box) { at = box->frameGeometry(); });
        prompts.confirmDestructive("Clear it?", Buttons::YesNo, BoxIcon::Question, ScreenPos{r.asked.x(), r.asked.y()});
        QVERIFY2(frame.contains(at), qPrintable(QStringLiteral("%1,%2 %3x%4 in %5,%6 %7x%8")
                                                    .arg(at.x())
                                                    .arg(at.y())
                                                    .arg(at.width())
                                                    .arg(at.height())
                                                    .arg(frame.x())
                                                    .arg(frame.y())
                                                    .arg(frame.width())
                                                    .arg(frame.height())));
        // isNull() is true for the point (0, 0), so a row cannot expect that corner.
        if (!r.expected.isNull())
            QCOMPARE(at.topLeft(), r.expected);
    }
}

TRENDMILL_APP_TEST(PromptsTest)
#include "PromptsTest.moc"
