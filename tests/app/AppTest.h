#pragma once

#include <QObject>

#include <memory>
#include <vector>

// Every QtTest class of the program's window runs from one program, app_tests.
// A test class registers itself in its own .cpp file:
//
//   class MyPageTest : public QObject {
//       Q_OBJECT
//   private Q_SLOTS:
//       void somethingWorks();
//   };
//   TRENDMILL_APP_TEST(MyPageTest)
//   #include "MyPageTest.moc"
//
// `app_tests` runs every class; `app_tests MyPageTest,OtherTest [QtTest options]`
// runs only those. Use FormFixture (FormFixture.h) for a window on a temporary
// data folder.

namespace trendmill::test {

using AppTestFactory = std::unique_ptr<QObject> (*)();

struct AppTestEntry {
    const char* name;
    AppTestFactory make;
};

int registerAppTest(const char* name, AppTestFactory make);
const std::vector<AppTestEntry>& appTests();

} // namespace trendmill::test

#define TRENDMILL_APP_TEST(Class)                                                                                      \
    namespace {                                                                                                        \
    const int Class##Registered = ::trendmill::test::registerAppTest(                                                  \
        #Class, []() -> std::unique_ptr<QObject> { return std::make_unique<Class>(); });                               \
    }
