/*
 * Drives the application object through exceptions that escape handlers, a call from a worker
 * thread, and its own creation and destruction. A message box blocks the code that raised it, so
 * each ModalDriver gets its click before the box can open, and Seen() tells afterwards what was
 * shown. The UiTest cases share the fixture's app_, while the plain TEST cases create their own
 * application, since they check what its lifetime changes.
 */
#include "Exception.h"
#include "ScriptedUserInteraction.h"
#include "support/UiTestSupport.h"

#include <QKeyEvent>
#include <QTimer>
#include <QWidget>

#include <clocale>
#include <cstdlib>
#include <functional>
#include <stdexcept>

namespace {

using ApplicationTest = UiTest;

struct ThrownCase {
    const char* name;
    std::function<void()> thrower;
    const char* shownText;
};

// A box for every exception that leaves an event handler, and the program goes on.
TEST_F(ApplicationTest, ExceptionLeavingAnEventHandlerIsShownAndTheLoopGoesOn)
{
    // A full stop is added only when the last character sorts above '.' (46): "busy" ends in 'y'
    // (121) and gets one, while "Failed!" ends in '!' (33) and stays as it is. An int carries no
    // message, so a fixed text stands in for it.
    const std::vector<ThrownCase> cases = {
        {"our exception gets a full stop", [] { throw Exception("Port COM3 is busy"); }, "Port COM3 is busy."},
        {"a full stop is not doubled", [] { throw Exception("No reply."); }, "No reply."},
        {"ending below '.' stays", [] { throw Exception("Failed!"); }, "Failed!"},
        {"a derived exception", [] { throw EConvertError("'x' is not a valid integer value"); }, "'x' is not a valid integer value."},
        {"a standard exception", [] { throw std::runtime_error("bad_alloc"); }, "bad_alloc."},
        {"anything else", [] { throw 42; }, "Unknown exception."},
    };
    // The box title is expected to be this display name.
    app_->setApplicationDisplayName(QStringLiteral("Portova"));
    for (const ThrownCase& c : cases) {
        SCOPED_TRACE(c.name);
        ModalDriver driver;
        driver.Then(ModalDriver::ClickMessageButton(QMessageBox::Ok));
        bool laterEventRan = false;
        // Both timers are due at once. The first lets its exception leave the handler, and the
        // flag set by the second shows that events are still delivered. The wait below also keeps
        // the captured flag alive until then.
        QTimer::singleShot(0, app_.get(), c.thrower);
        QTimer::singleShot(0, app_.get(), [&] { laterEventRan = true; });
        EXPECT_TRUE(QTest::qWaitFor([&] { return laterEventRan; }, 5000));
        // An ASSERT, because the lines below index the first entry and must not run on an empty
        // list.
        ASSERT_EQ(driver.Seen().size(), 1u);
        EXPECT_EQ(driver.Seen()[0].text, c.shownText);
        EXPECT_EQ(driver.Seen()[0].title, "Portova");
        EXPECT_EQ(driver.Unexpected(), 0);
    }
}

class ThrowingWidget : public QWidget {
protected:
    void keyPressEvent(QKeyEvent*) override { throw Exception("Invalid network"); }
};

TEST_F(ApplicationTest, ExceptionFromAWidgetsKeyHandlerIsShown)
{
    ThrowingWidget widget;
    widget.show();
    ModalDriver driver;
    driver.Then(ModalDriver::ClickMessageButton(QMessageBox::Ok));
    // The key goes straight to the widget, so the box has been opened and answered by the time
    // keyClick returns.
    QTest::keyClick(&widget, Qt::Key_A);
    ASSERT_EQ(driver.Seen().size(), 1u);
    EXPECT_EQ(driver.Seen()[0].text, "Invalid network.");
    // The widget still takes input afterwards.
    driver.Then(ModalDriver::ClickMessageButton(QMessageBox::Ok));
    QTest::keyClick(&widget, Qt::Key_B);
    // Seen() keeps counting over the driver's life: one box for the first key and one for this.
    EXPECT_EQ(driver.Seen().size(), 2u);
}

// The catch block around a program's window creation shows what failed the same way.
TEST_F(ApplicationTest, HandleExceptionShowsTheExceptionBeingHandled)
{
    ModalDriver driver;
    driver.Then(ModalDriver::ClickMessageButton(QMessageBox::Ok));
    try {
        throw Exception("Cannot create the main window");
    } catch (...) {
        // Takes no argument and finds the exception as the one being handled, so the call has to
        // stand inside the catch block.
        TApplication::HandleException();
    }
    ASSERT_EQ(driver.Seen().size(), 1u);
    EXPECT_EQ(driver.Seen()[0].text, "Cannot create the main window.");
    TApplication::HandleException(); // nothing being handled: no box
    EXPECT_EQ(driver.Seen().size(), 1u);
}

TEST_F(ApplicationTest, ExceptionShownFromAWorkerUsesTheMainThread)
{
    ModalDriver driver;
    driver.Then(ModalDriver::ClickMessageButton(QMessageBox::Ok));
    RunOnWorker([] {
        // The exception_ptr carries the exception to the main thread with its type kept. The
        // driver clicks there while the worker waits.
        TApplication::ShowException(std::make_exception_ptr(Exception("Connection lost")));
        return 0;
    });
    ASSERT_EQ(driver.Seen().size(), 1u);
    EXPECT_EQ(driver.Seen()[0].text, "Connection lost.");
    EXPECT_TRUE(driver.Seen()[0].createdOnMainThread);
}

TEST(ApplicationLifetime, InstallsTheQtHooksAndPutsThePreviousOnesBack)
{
    // Installed before the application exists, which makes these the previous hooks that its
    // destruction has to bring back.
    auto scripted = std::make_shared<ScriptedUserInteraction>();
    ScopedUserInteraction installed(scripted);
    {
        const std::unique_ptr<TApplication> app = CreateTestApplication();
        ModalDriver driver;
        driver.Then(ModalDriver::ClickMessageButton(QMessageBox::Ok));
        // With the application alive this opens a real box, and the scripted hooks record no call.
        GetUserInteraction().ShowMessage(UserInteraction::MessageKind::Error, "shown in a box");
        ASSERT_EQ(driver.Seen().size(), 1u);
        EXPECT_EQ(driver.Seen()[0].text, "shown in a box");
        EXPECT_TRUE(scripted->Calls().empty());
    }
    // The application is gone here, so the same call reaches the scripted hooks again.
    GetUserInteraction().ShowMessage(UserInteraction::MessageKind::Error, "recorded");
    EXPECT_EQ(scripted->Texts(), std::vector<std::string>{"recorded"});
}

// Qt takes the user's locale for every category; number texts must keep '.' all the same.
TEST(ApplicationLocale, NumberTextsKeepTheCLocale)
{
    // Tries the locale first, since setlocale returns null for one the system lacks. The next line
    // goes back to "C", so that any change seen later comes from creating the application.
    if (std::setlocale(LC_ALL, "C.UTF-8") == nullptr)
        GTEST_SKIP() << "no C.UTF-8 locale";
    std::setlocale(LC_ALL, "C");
    // Set before the application is created, because the user's locale is read from the
    // environment at that point, and LC_ALL overrides the other locale variables.
    setenv("LC_ALL", "C.UTF-8", 1);
    {
        const std::unique_ptr<TApplication> app = CreateTestApplication();
        // A null locale only asks for the current name. C.UTF-8 also writes '.', so it is this
        // name that tells whether the category was left at "C".
        EXPECT_STREQ(std::setlocale(LC_NUMERIC, nullptr), "C");
        EXPECT_STREQ(std::localeconv()->decimal_point, ".");
    }
    // Environment and locale belong to the whole process, so both are put back for the tests that
    // follow.
    setenv("LC_ALL", "C", 1);
    std::setlocale(LC_ALL, "C");
}

} // namespace
