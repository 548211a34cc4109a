/*
 * Puts each kind of message and question through GetUserInteraction(), mostly from a worker thread
 * while the main thread runs its event loop. A test queues its answers in a ModalDriver first,
 * because the call does not return until its dialog has been closed. It then checks two sides:
 * what the caller got back, and what the driver recorded of the window, such as its title and the
 * thread it belongs to. The file filter texts are checked without a dialog.
 */
#include "FormCustomButtonDialog.h"
#include "support/UiTestSupport.h"
#include "UserInteraction.h"
#include "ModalResult.h"
#include "QtUserInteraction.h"
#include "TestFolders.h"

#include <QFileDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <thread>

namespace {

using Kind = UserInteraction::MessageKind;
using QtUserInteractionTest = UiTest;

TEST_F(QtUserInteractionTest, MessagesFromAWorkerShowOnTheMainThreadWithTheirKindsCaption)
{
    const std::vector<std::pair<Kind, std::string>> cases = {
        {Kind::Error, "Error"}, {Kind::Information, "Information"},
        {Kind::Warning, "Warning"}, {Kind::Confirmation, "Confirm"}};
    for (const auto& [kind, caption] : cases) {
        SCOPED_TRACE(caption);
        ModalDriver driver;
        driver.Then(ModalDriver::ClickMessageButton(QMessageBox::Ok));
        RunOnWorker([kind = kind] {
            GetUserInteraction().ShowMessage(kind, "Settings saved");
            return 0;
        });
        // An assertion, not an expectation: with no window recorded, the reads of element 0 below
        // would go past the end of the vector.
        ASSERT_EQ(driver.Seen().size(), 1u);
        EXPECT_EQ(driver.Seen()[0].title, caption);
        EXPECT_EQ(driver.Seen()[0].text, "Settings saved");
        EXPECT_TRUE(driver.Seen()[0].createdOnMainThread);
    }
}

TEST_F(QtUserInteractionTest, YesNoFromAWorkerIsTrueOnlyForYes)
{
    // Escape stands for closing the box without a choice, which has to count as a refusal just as
    // No does.
    const std::vector<std::pair<const char*, ModalDriver::Action>> cases = {
        {"Yes", ModalDriver::ClickMessageButton(QMessageBox::Yes)},
        {"No", ModalDriver::ClickMessageButton(QMessageBox::No)},
        {"closed", ModalDriver::PressEscape()}};
    for (const auto& [answer, action] : cases) {
        SCOPED_TRACE(answer);
        ModalDriver driver;
        driver.Then(action);
        const bool yes = RunOnWorker([] {
            return GetUserInteraction().AskYesNo(Kind::Warning, "All connections will be terminated, Continue?");
        });
        // The std::string makes this a comparison of characters; two const char pointers would be
        // compared by address.
        EXPECT_EQ(yes, std::string(answer) == "Yes");
        ASSERT_EQ(driver.Seen().size(), 1u);
        EXPECT_EQ(driver.Seen()[0].title, "Warning");
        EXPECT_TRUE(driver.Seen()[0].createdOnMainThread);
    }
}

// No worker and no outer event loop here: the box's own loop runs the queued click. A call that
// waited for the main thread to become free would wait for itself.
TEST_F(QtUserInteractionTest, YesNoOnTheMainThreadRunsDirectly)
{
    ModalDriver driver;
    driver.Then(ModalDriver::ClickMessageButton(QMessageBox::Yes));
    EXPECT_TRUE(GetUserInteraction().AskYesNo(Kind::Confirmation, "Delete modem?"));
    EXPECT_EQ(driver.Seen().size(), 1u);
}

// Makes the answer for the input dialog: it first checks the prompt and the starting value that
// the InputText test passes in, then replaces the value and accepts.
ModalDriver::Action TypeAndConfirm(const QString& text)
{
    return [text](QWidget* window) {
        auto* dialog = qobject_cast<QInputDialog*>(window);
        EXPECT_EQ(dialog->labelText(), QStringLiteral("Input"));
        EXPECT_EQ(dialog->textValue(), QStringLiteral("468.250 MHz"));
        dialog->setTextValue(text);
        dialog->accept();
    };
}

TEST_F(QtUserInteractionTest, InputTextFromAWorkerReturnsTheTypedTextOrKeepsTheValue)
{
    struct Case {
        const char* name;
        ModalDriver::Action action;
        bool confirmed;
        std::string value;
    };
    // In Latin-1 the micro sign is the single byte B5, and the caller must get that one byte back;
    // as UTF-8 it would arrive as the two bytes C2 B5 and the comparison would fail.
    const std::vector<Case> cases = {
        {"confirmed, Latin-1 intact", TypeAndConfirm(QString::fromLatin1("458.125 \xB5Hz")), true, "458.125 \xB5Hz"},
        {"cancelled", ModalDriver::PressEscape(), false, "468.250 MHz"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ModalDriver driver;
        driver.Then(c.action);
        std::string value = "468.250 MHz";
        // The worker works on this local by reference. RunOnWorker hands back the result only
        // after the function has returned, so the checks below do not race with it.
        const bool confirmed = RunOnWorker([&value] {
            return GetUserInteraction().InputText("Please input the new frequency", "Input", value);
        });
        EXPECT_EQ(confirmed, c.confirmed);
        EXPECT_EQ(value, c.value);
        ASSERT_EQ(driver.Seen().size(), 1u);
        EXPECT_EQ(driver.Seen()[0].title, "Please input the new frequency");
        EXPECT_TRUE(driver.Seen()[0].createdOnMainThread);
    }
}

TEST_F(QtUserInteractionTest, YesNoCancelAndOkCancelAnswerWithTheButtonPressed)
{
    // A null action means that the button follows from the expected result; a given action answers
    // both questions of the case.
    struct Case {
        const char* name;
        ModalDriver::Action action;
        int yesNoCancel;
        bool okCancel;
    };
    const std::vector<Case> cases = {
        {"Yes / OK", nullptr, mrYes, true},
        {"No / Cancel", nullptr, mrNo, false},
        {"closed", ModalDriver::PressEscape(), mrCancel, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ModalDriver driver;
        // The row that expects mrYes clicks Yes and then OK, the mrNo row clicks No and then
        // Cancel, and the closed row presses Escape twice.
        const bool first = c.yesNoCancel == mrYes;
        driver.Then(c.action ? c.action : ModalDriver::ClickMessageButton(first ? QMessageBox::Yes : QMessageBox::No));
        driver.Then(c.action ? c.action : ModalDriver::ClickMessageButton(first ? QMessageBox::Ok : QMessageBox::Cancel));
        EXPECT_EQ(RunOnWorker([] { return GetUserInteraction().AskYesNoCancel(Kind::Confirmation, "Save it?"); }),
                  c.yesNoCancel);
        EXPECT_EQ(RunOnWorker([] { return GetUserInteraction().AskOkCancel(Kind::Confirmation, "Overwrite?"); }),
                  c.okCancel);
        // Two answers are queued for two questions; a further modal window would find the queue
        // empty and be counted here.
        EXPECT_EQ(driver.Unexpected(), 0);
    }
}

TEST_F(QtUserInteractionTest, PasswordInputHidesTheTypedCharacters)
{
    ModalDriver driver;
    // Starts as the opposite of what is expected, so the last check also fails when the dialog
    // never appears.
    QLineEdit::EchoMode echo = QLineEdit::Normal;
    driver.Then([&echo](QWidget* window) {
        auto* dialog = qobject_cast<QInputDialog*>(window);
        echo = dialog->textEchoMode();
        dialog->setTextValue("secret");
        dialog->accept();
    });
    std::string value;
    EXPECT_TRUE(GetUserInteraction().InputPassword("Password request", "Input old password", value));
    EXPECT_EQ(value, "secret");
    EXPECT_EQ(echo, QLineEdit::Password);
}

// A description that names its patterns already shows them once, whatever their case or spacing.
TEST_F(QtUserInteractionTest, FileFiltersShowTheirPatternsOnce)
{
    // A filter is a row of description and pattern pairs parted by '|'. In "Both
    // (*.b;*.A)|*.a;*.b" the description names the same patterns in another order and case, so
    // they are shown once, spelled as in the pattern part. In "Text (*.txt)|*.log" the two differ,
    // so the description stays whole and (*.log) is added.
    const struct {
        const char* filter;
        QStringList expected;
    } cases[] = {
        {"Tirax Files|*.vrx;*.vrs", {"Tirax Files (*.vrx *.vrs)"}},
        {"Tirax XML File (*.vrx)|*.vrx", {"Tirax XML File (*.vrx)"}},
        {"Tirax Network V1.0(*.vrn)|*.vrn", {"Tirax Network V1.0 (*.vrn)"}},
        {"Both (*.b;*.A)|*.a;*.b", {"Both (*.a *.b)"}},
        {"Text (*.txt)|*.log", {"Text (*.txt) (*.log)"}},
        {"All|*.*|Log (*.log)|*.log", {"All (*.*)", "Log (*.log)"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(QtFileFilters(c.filter), c.expected) << c.filter;
    // Patterns given in both cases replace the description's own.
    EXPECT_EQ(QtFileFilter("Tirax XML File (*.vrx)", "*.vrx *.VRX"), "Tirax XML File (*.vrx *.VRX)");
}

TEST_F(QtUserInteractionTest, FileChoiceTakesTheClassLibraryFilterAndAsksNothingAboutExistingFiles)
{
    TTempFolder folder;
    // The chosen file has to exist, or there would be nothing for an overwrite question to be
    // about.
    folder.WriteFile("old.vrx", "x");
    ModalDriver driver;
    QStringList filters;
    QString selectedFilter;
    driver.Then([&](QWidget* window) {
        auto* dialog = qobject_cast<QFileDialog*>(window);
        filters = dialog->nameFilters();
        selectedFilter = dialog->selectedNameFilter();
        EXPECT_TRUE(dialog->testOption(QFileDialog::DontConfirmOverwrite));
        SaveWidgetPicture(dialog, "file-dialog-filters");
        // QFileDialog declares accept() as protected; calling it by name through the meta-object
        // still reaches the slot.
        QMetaObject::invokeMethod(dialog, "accept");
    });
    TFileChoice choice;
    choice.kind = TFileChoice::Kind::Save;
    choice.folder = folder.Path();
    choice.fileName = folder.File("old.vrx");
    choice.filter = "All|*.*|Tirax XML File (*.vrx)|*.vrx";
    // The index counts from 1: 2 selects the second pair, the XML filter, as the check of
    // selectedFilter shows.
    choice.filterIndex = 2;
    EXPECT_TRUE(GetUserInteraction().ChooseFile(choice));
    EXPECT_EQ(choice.fileName, folder.File("old.vrx"));
    EXPECT_EQ(filters, QStringList({"All (*.*)", "Tirax XML File (*.vrx)"}));
    EXPECT_EQ(selectedFilter, QStringLiteral("Tirax XML File (*.vrx)"));
    // A question about overwriting old.vrx would be a second modal window.
    EXPECT_EQ(driver.Seen().size(), 1u);
}

TEST_F(QtUserInteractionTest, CustomButtonQuestionFromAWorkerAnswersWithTheButtonPressed)
{
    // Pairs the object name of each button with the answer it must give; the custom button answers
    // mrYes.
    const std::vector<std::pair<const char*, int>> cases = {
        {"ButtonOK", mrOk}, {"ButtonCustom", mrYes}, {"ButtonCancel", mrCancel}};
    for (const auto& [button, result] : cases) {
        SCOPED_TRACE(button);
        ModalDriver driver;
        driver.Then([button = button](QWidget* window) {
            auto* dialog = qobject_cast<TCustomButtonDlg*>(window);
            ASSERT_NE(dialog, nullptr);
            EXPECT_EQ(dialog->ButtonCustom->text(), QStringLiteral("Save &As"));
            // ClickButton only builds an action, so it is called at once with the window.
            ModalDriver::ClickButton(button)(window);
        });
        const int answer = RunOnWorker([] {
            return GetUserInteraction().AskCustomButton("Save", "The system was changed.", "Save &As");
        });
        EXPECT_EQ(answer, result);
        ASSERT_EQ(driver.Seen().size(), 1u);
        EXPECT_EQ(driver.Seen()[0].title, "Save");
        EXPECT_TRUE(driver.Seen()[0].createdOnMainThread);
    }
}

TEST_F(QtUserInteractionTest, EndApplicationFromAWorkerEndsTheEventLoop)
{
    std::thread ender;
    // The thread starts from inside the loop, because a request to quit that comes before exec()
    // is running would be lost.
    QTimer::singleShot(0, app_.get(), [&ender] { ender = std::thread([] { GetUserInteraction().EndApplication(); }); });
    // A loop that is not ended fails the test instead of hanging it.
    QTimer::singleShot(20000, app_.get(), [] { QCoreApplication::exit(1); });
    // The time-out above leaves the loop with 1, so 0 can be told apart from it.
    EXPECT_EQ(app_->exec(), 0);
    // Destroying a std::thread that is still joinable would terminate the test program.
    ender.join();
}

} // namespace
