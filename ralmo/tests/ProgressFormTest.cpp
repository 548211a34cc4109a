// The progress window behind TMProgress, and the busy rule while an operation runs.
#include "FormSetupMain.h"
#include "Latin1.h"
#include "MProgress.h"
#include "MSystem.h"
#include "ProgressForm.h"
#include "ValueBar.h"
#include "support/RalmoFixture.h"

#include <QApplication>
#include <QCursor>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>

#include <functional>

namespace {

// Drives TMProgress objects and checks their effect on the shared ProgressForm: bar, Ok button,
// wait cursor, details and busy state. Creating a TMProgress shows the window, its steps move the
// bar and process events, Finish fills in the report, and destruction hides the window. Finish
// normally waits for Ok, so a test queues the click with PressOkSoon or Soon before calling it;
// the click then runs inside that wait. The tests also cover nested operations and the main window
// ignoring input while an operation runs.
class ProgressFormTest : public RalmoTest {
protected:
    TValueBar& Bar() const { return *ProgressForm->Bar(); }
    std::string BarText() const { return Bar().Text(); }
    static bool Hourglass()
    {
        // overrideCursor() is null while no override is set, so the null check has to come before
        // shape().
        return QApplication::overrideCursor() != nullptr && QApplication::overrideCursor()->shape() == Qt::WaitCursor;
    }
    // Runs the action from the event loop that the next wait runs.
    static void Soon(std::function<void()> action) { QTimer::singleShot(0, qApp, std::move(action)); }
    static void PressOkSoon()
    {
        // Queue this directly before Finish. A Step in between would already process events and
        // spend the click before the wait begins.
        Soon([] { QTest::mouseClick(ProgressForm->OkButton(), Qt::LeftButton); });
    }
};

TEST_F(ProgressFormTest, StartStepsAndFinish)
{
    // Held by a pointer so that reset() can end the operation while the test goes on to check what
    // is left.
    auto progress = std::make_unique<TMProgress>(2, "Detecting");
    EXPECT_TRUE(ProgressForm->isVisible());
    EXPECT_FALSE(ProgressForm->DetailsShown());
    EXPECT_FALSE(ProgressForm->OkButton()->isEnabled());
    EXPECT_EQ(BarText(), "Detecting");
    EXPECT_TRUE(Hourglass());

    progress->Step();
    EXPECT_EQ(BarText(), "Detecting"); // a step without text keeps the title
    progress->Step("Reading");
    EXPECT_EQ(BarText(), "Reading");
    EXPECT_EQ(Bar().Value(), 2);
    EXPECT_EQ(Bar().Max(), 3); // a step reaching Max raises it: the bar is never full before Finish
    progress->Step("More");
    // The third step brings the value to 3, which reaches the maximum of 3, so the maximum moves
    // on to 4.
    EXPECT_EQ(Bar().Max(), 4);
    progress->SetPosition(10, "Jump");
    EXPECT_EQ(Bar().Max(), 11);
    progress->SetMax(-5);
    // The position is 10 and the maximum 11; a negative maximum changes nothing.
    EXPECT_EQ(Bar().Max(), 11);

    PressOkSoon();
    progress->Finish("All done");
    EXPECT_EQ(Bar().Value(), Bar().Max());
    EXPECT_TRUE(ProgressForm->DetailsShown());
    EXPECT_EQ(ToStdString(ProgressForm->Details()->toPlainText()), "All done");
    EXPECT_FALSE(Hourglass()); // Finish shows the arrow
    // Ok ended the wait, yet the flag reads false again once Finish has returned.
    EXPECT_FALSE(ProgressForm->OkPressed());
    progress.reset();
    EXPECT_FALSE(ProgressForm->isVisible());
    EXPECT_FALSE(Hourglass());
    EXPECT_FALSE(ProgressForm->IsBusy());
}

TEST_F(ProgressFormTest, OnlyTheStepsAndFinishProcessEvents)
{
    TMProgress progress(5, "Working");
    bool ran = false;
    // A queued call does not run inline even on the same thread, so ran turns true only when
    // something processes events.
    auto post = [&ran] {
        ran = false;
        QMetaObject::invokeMethod(qApp, [&ran] { ran = true; }, Qt::QueuedConnection);
    };
    post();
    progress.SetPosition(1, "One");
    progress.SetMax(9);
    // The posted call is still pending here; the next Step is what delivers it.
    EXPECT_FALSE(ran);
    progress.Step("Two");
    EXPECT_TRUE(ran);
    post();
    progress.Step();
    EXPECT_TRUE(ran);
    post();
    PressOkSoon();
    progress.Finish("Report");
    EXPECT_TRUE(ran);
}

TEST_F(ProgressFormTest, ClosedByTheUserDuringTheOperationFinishDoesNotWait)
{
    auto progress = std::make_unique<TMProgress>(3, "Saving");
    // No Ok click is queued in this test, so a Finish that waited would never return.
    ProgressForm->close();
    progress->Step("Still going");
    progress->Finish("Report"); // returns at once: the user has already ended the wait
    // Finish brings the closed window back to show the report; the end of the operation hides it.
    EXPECT_TRUE(ProgressForm->isVisible());
    EXPECT_EQ(ToStdString(ProgressForm->Details()->toPlainText()), "Report");
    EXPECT_FALSE(ProgressForm->OkPressed());
    progress.reset();
    EXPECT_FALSE(ProgressForm->isVisible());
}

TEST_F(ProgressFormTest, ANestedOperationRestartsTheWindowAndHidesItAtItsEnd)
{
    TMProgress outer(10, "Outer");
    outer.Step("Outer step");
    {
        TMProgress inner(4, "Inner");
        EXPECT_EQ(Bar().Max(), 4);
        // The inner operation starts from 0 of 4 and does not carry on from the outer position, 1
        // of 10.
        EXPECT_EQ(Bar().Value(), 0);
        EXPECT_EQ(BarText(), "Inner");
        EXPECT_FALSE(ProgressForm->OkButton()->isEnabled());
    }
    EXPECT_FALSE(ProgressForm->isVisible());
    EXPECT_TRUE(ProgressForm->IsBusy()); // the outer operation still runs
    outer.Step("Hidden step");
    // A step still updates the bar of the hidden window but does not show it again.
    EXPECT_FALSE(ProgressForm->isVisible());
    EXPECT_EQ(BarText(), "Hidden step");

    // The inner end hid the window by program: the outer report still waits for Ok.
    bool waited = false;
    // Visibility is recorded before the click, because the click ends the wait.
    Soon([&waited] {
        waited = ProgressForm->isVisible();
        QTest::mouseClick(ProgressForm->OkButton(), Qt::LeftButton);
    });
    outer.Finish("Outer report");
    EXPECT_TRUE(waited);
}

TEST_F(ProgressFormTest, EndingWithoutFinishHidesAtOnce)
{
    {
        TMProgress progress(2, "Quick");
        EXPECT_TRUE(ProgressForm->isVisible());
    }
    EXPECT_FALSE(ProgressForm->isVisible());
    EXPECT_FALSE(Hourglass());
}

TEST_F(ProgressFormTest, WhileBusyClicksAndKeysOnTheMainWindowRunNothing)
{
    Main().show();
    QToolButton* newNetwork = Main().findChild<QToolButton*>("ButtonNewNetwork");
    ASSERT_NE(newNetwork, nullptr);
    {
        TMProgress progress(3, "Busy");
        QTest::mouseClick(newNetwork, Qt::LeftButton);
        QTest::keyClick(&Main(), Qt::Key_N, Qt::ControlModifier);
        progress.Step("Step");
        // Checked after a Step that processed events, so input that was merely postponed would
        // have created a network by now.
        EXPECT_EQ(System().GetNetworkCount(), 0);
        EXPECT_FALSE(Main().close()); // closing is refused while an operation runs
        EXPECT_TRUE(Main().isVisible());

        // The operation's own questions (modal) and the progress window's Ok still work.
        ModalDriver driver;
        // The cast relies on QMessageBox::question below being the modal window that this step
        // receives.
        driver.Then([](QWidget* window) {
            auto* box = static_cast<QMessageBox*>(window);
            QTest::mouseClick(box->button(QMessageBox::Yes), Qt::LeftButton);
        });
        EXPECT_EQ(QMessageBox::question(&Main(), "Question", "Go on?"), QMessageBox::Yes);
        PressOkSoon();
        progress.Finish("Done");
        EXPECT_FALSE(ProgressForm->OkPressed());
    }
    // The same click works once the operation has ended, which shows that the busy state blocked
    // it earlier.
    QTest::mouseClick(newNetwork, Qt::LeftButton);
    EXPECT_EQ(System().GetNetworkCount(), 1);
}

} // namespace
