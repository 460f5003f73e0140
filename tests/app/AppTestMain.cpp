/*
 * Collects test classes during static initialisation and runs the chosen ones in turn under one
 * QApplication. Each object is made just before its run and destroyed after it. The exit code is 0
 * when all passed, 1 when a class failed and 2 when none ran.
 */
#include "AppTest.h"
#include "app/shell/AppFont.h"

#include <QApplication>
#include <QStringList>
#include <QtTest>

#include <cstring>

namespace trendmill::test {

namespace {
std::vector<AppTestEntry>& registry()
{
    // A function-local static is built on first use, so other source files can register in
    // whatever order their statics are initialised.
    static std::vector<AppTestEntry> entries;
    return entries;
}
} // namespace

int registerAppTest(const char* name, AppTestFactory make)
{
    registry().push_back({name, make});
    return int(registry().size());
}

const std::vector<AppTestEntry>& appTests()
{
    return registry();
}

} // namespace trendmill::test

int main(int argc, char** argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setFont(trendmill::windowFont());

    // A first argument without a leading '-' names the classes to run.
    QStringList only;
    // The class list is kept out of these arguments because qExec() would take it for the name of
    // a test function.
    std::vector<char*> args{argv[0]};
    for (int i = 1; i < argc; ++i) {
        if (i == 1 && argv[i][0] != '-')
            only = QString::fromLocal8Bit(argv[i]).split(QLatin1Char(','));
        else
            args.push_back(argv[i]);
    }

    int failed = 0;
    int ran = 0;
    for (const auto& entry : trendmill::test::appTests()) {
        if (!only.isEmpty() && !only.contains(QString::fromLatin1(entry.name)))
            continue;
        std::unique_ptr<QObject> test = entry.make();
        if (QTest::qExec(test.get(), int(args.size()), args.data()) != 0)
            ++failed;
        ++ran;
    }
    if (ran == 0) {
        fprintf(stderr, "No test class matched.\n");
        return 2;
    }
    return failed == 0 ? 0 : 1;
}
