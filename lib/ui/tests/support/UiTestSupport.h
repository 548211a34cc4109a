#pragma once
// What the widget tests share: an application object per test, a driver that answers modal
// dialogs as they appear (so no test ever blocks on one), waiting for a worker thread while the
// event loop runs, and pictures of widgets for a person to look at.
#include "Application.h"

#include <QLabel>
#include <QMessageBox>
#include <QObject>
#include <QTest>
#include <gtest/gtest.h>

#include <chrono>
#include <deque>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <vector>

// An application object for a test; argc and argv outlive it, as Qt needs.
std::unique_ptr<TApplication> CreateTestApplication();

class UiTest : public testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    std::unique_ptr<TApplication> app_;
};

// A modal window as it was shown.
struct SeenModal {
    std::string title;
    std::string text; // message boxes only
    bool createdOnMainThread;
};

// Each modal window that is shown gets the next queued action, run from inside its own event
// loop; a modal window without an action is rejected and counted as unexpected.
class ModalDriver : public QObject {
public:
    using Action = std::function<void(QWidget*)>;

    ModalDriver();
    ~ModalDriver() override;

    ModalDriver& Then(Action action);
    const std::vector<SeenModal>& Seen() const { return seen_; }
    int Unexpected() const { return unexpected_; }

    static Action ClickMessageButton(QMessageBox::StandardButton button);
    // Clicks the push button of that object name.
    static Action ClickButton(const char* objectName);
    static Action CloseWindow();
    static Action PressEscape();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Handle(QWidget* window);

    std::deque<Action> actions_;
    std::vector<SeenModal> seen_;
    int unexpected_ = 0;
};

// Waits, running the event loop, until the future is ready; fails the test after 20 s.
template <class T>
T WaitWithEventLoop(std::future<T>& future)
{
    const bool ready = QTest::qWaitFor(
        [&future] { return future.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }, 20000);
    EXPECT_TRUE(ready) << "the worker did not finish";
    return future.get();
}

// Runs function on a new thread and returns its result, running the event loop meanwhile.
template <class F>
auto RunOnWorker(F function)
{
    auto future = std::async(std::launch::async, std::move(function));
    return WaitWithEventLoop(future);
}

// Whether the label's text, on one line, fits its contents rectangle: nothing of it is cut.
bool ShowsWholeText(const QLabel* label);
// Where the label's one-line text shows, in the label's coordinates (it aligns the text within
// its rectangle, however tall or wide that is).
QRect ShownTextRect(const QLabel* label);
// Whether the widget lies wholly inside its parent's rectangle.
bool InsideParent(const QWidget* widget);

// Saves the widget as <build>/screenshots/ui/<name>.png.
void SaveWidgetPicture(QWidget* widget, const std::string& name);

// Runs work on this thread; when it has not finished within a minute, ends the test program with
// a message naming what. For drawing and other main-thread work that must not hang whatever
// its input: a hang is a fault, however slow the machine. No speed measurement.
void RunWithHangGuard(const std::string& what, const std::function<void()>& work);
