// The folder chooser driven through its modal window on a test folder tree: results, Dir after
// Ok, Cancel and the title bar, navigation, creating and deleting folders with their messages,
// and the drive selector.
#include "SelectDirDialog.h"
#include "SelectDirDialogWin.h"

#include "ScriptedUserInteraction.h"
#include "TestFolders.h"
#include "UiTestSupport.h"

#include <QComboBox>
#include <QListWidget>
#include <QPushButton>
#include <QToolButton>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Execute blocks until its window closes, so a test queues its steps with the driver beforehand,
// and they run while the window is open. Questions and messages go to the scripted hooks, which
// give queued answers and record the calls. Every test starts from the same tree: a/inner, b with
// a file in it, empty, and a plain file at the top.
class SelectDirDialogTest : public UiTest {
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        driver = std::make_unique<ModalDriver>();
        // Shared with the scope below, so that a test can queue answers and read the recorded
        // calls while the dialog code uses the same object.
        hooks = std::make_shared<ScriptedUserInteraction>();
        scope = std::make_unique<ScopedUserInteraction>(hooks);
        for (const char* folder : {"a/inner", "b", "empty"})
            fs::create_directories(tree.File(folder));
        tree.WriteFile("b/keep.txt", "x");
        tree.WriteFile("plain-file", "x");
    }
    void TearDown() override
    {
        // Undone in the reverse order of SetUp, and before the base class tears down.
        scope.reset();
        driver.reset();
        UiTest::TearDown();
    }

    // Runs Execute with action inside the window.
    bool Run(std::function<void(TSelectDirForm&)> action)
    {
        // The cast is unchecked, so the next window to open must be the folder chooser. The action
        // has to close the form itself, as each one here does with Ok or Cancel, since Execute
        // does not return before that.
        driver->Then([action](QWidget* window) { action(*static_cast<TSelectDirForm*>(window)); });
        return dialog.Execute();
    }

    static std::vector<std::string> Rows(const TSelectDirForm& form)
    {
        std::vector<std::string> rows;
        for (int i = 0; i < form.DirListBox->count(); ++i)
            rows.push_back(form.DirListBox->item(i)->text().toStdString());
        return rows;
    }
    // The last row of that text: a subfolder rather than a path row of the same name.
    static QListWidgetItem* Row(const TSelectDirForm& form, const std::string& text)
    {
        const auto found = form.DirListBox->findItems(QString::fromStdString(text), Qt::MatchExactly);
        // A missing row is recorded as a failure but does not end the test; the caller then gets
        // null.
        EXPECT_FALSE(found.isEmpty()) << text;
        return found.isEmpty() ? nullptr : found.back();
    }
    static void DoubleClick(TSelectDirForm& form, const std::string& text)
    {
        // As the list reports a double click on a row.
        emit form.DirListBox->itemDoubleClicked(Row(form, text));
    }
    // Makes the row current without entering the folder. The delete button works on the current
    // row.
    static void Select(TSelectDirForm& form, const std::string& text) { form.DirListBox->setCurrentItem(Row(form, text)); }

    TTempFolder tree;
    std::shared_ptr<ScriptedUserInteraction> hooks;
    std::unique_ptr<ScopedUserInteraction> scope;
    std::unique_ptr<ModalDriver> driver; // needs the application object
    TSelectDirDialog dialog;
};

TEST_F(SelectDirDialogTest, OkGivesTheFolderShownAndCancelOrTheTitleBarDoNot)
{
    EXPECT_EQ(dialog.Caption, "Select Directory");
    dialog.Caption = "Working folder";
    // The rows share one dialog and depend on their order. The title bar row starts at a but
    // expects b, the Dir left by the Ok row before it; the Cancel row then empties that value.
    const struct {
        const char* what;
        std::string initial;
        ModalDriver::Action press;
        bool result;
        std::string dir;
    } cases[] = {
        {"ok", tree.File("a"), ModalDriver::ClickButton("OkButton"), true, tree.File("a")},
        {"closing slash", tree.File("a/inner/"), ModalDriver::ClickButton("OkButton"), true, tree.File("a/inner")},
        {"windows slash", tree.File("b\\"), ModalDriver::ClickButton("OkButton"), true, tree.File("b")},
        {"title bar keeps Dir", tree.File("a"), ModalDriver::CloseWindow(), false, tree.File("b")},
        {"cancel empties Dir", tree.File("a"), ModalDriver::ClickButton("CancelButton"), false, ""},
        {"missing folder opens at its parent", tree.File("a/missing/deeper"), ModalDriver::ClickButton("OkButton"),
         true, tree.File("a")},
    };
    for (const auto& c : cases) {
        // The initial folder may end in either kind of slash, while the expected Dir never does:
        // "a/inner/" comes back as "a/inner" and "b\" as "b".
        dialog.InitialDir = c.initial;
        driver->Then(c.press);
        EXPECT_EQ(dialog.Execute(), c.result) << c.what;
        EXPECT_EQ(dialog.Dir, c.dir) << c.what;
    }
    EXPECT_EQ(driver->Unexpected(), 0);
    EXPECT_EQ(driver->Seen().front().title, "Working folder");
}

TEST_F(SelectDirDialogTest, AnEmptyInitialDirOpensAtTheCurrentFolder)
{
    const fs::path before = fs::current_path();
    fs::current_path(tree.File("empty"));
    driver->Then(ModalDriver::ClickButton("OkButton"));
    EXPECT_TRUE(dialog.Execute());
    // The current folder belongs to the whole process, so it is put back before the result is
    // checked.
    fs::current_path(before);
    // The system reports the current folder with symbolic links resolved, which can differ from
    // the path the tree was made with. Hence the canonical form on the expected side.
    EXPECT_EQ(fs::path(dialog.Dir), fs::canonical(tree.File("empty")));
}

TEST_F(SelectDirDialogTest, PathRowsSubfoldersUpAndBack)
{
    dialog.InitialDir = tree.File("a");
    std::vector<std::vector<std::string>> seen;
    std::vector<std::string> folders;
    EXPECT_TRUE(Run([&](TSelectDirForm& form) {
        const std::vector<std::string> rows = Rows(form);
        // The list holds the path from "/" down to the current folder, then its subfolders. How
        // many path rows there are depends on where the test tree lies, so only the last two rows
        // are compared.
        seen.push_back(std::vector<std::string>(rows.end() - 2, rows.end()));
        EXPECT_EQ(rows.front(), "/");
        EXPECT_EQ(form.DirListBox->currentItem()->text(), "a"); // the current folder's row
        DoubleClick(form, "inner");
        folders.push_back(form.CurrentFolder());
        form.UpButton->click();
        folders.push_back(form.CurrentFolder());
        // Back returns to the folder shown before Up was pressed, a/inner. It does not go one
        // level higher.
        form.BackButton->click();
        folders.push_back(form.CurrentFolder());
        // The form is in a/inner, which has no subfolders, so the last row named "a" is the path
        // row of its parent.
        DoubleClick(form, "a"); // a path row goes back up
        folders.push_back(form.CurrentFolder());
        EXPECT_EQ(form.NewFolderButton->toolTip(), "Create new folder");
        EXPECT_EQ(form.DeleteFolderButton->toolTip(), "Delete folder");
        EXPECT_GE(form.width(), 282);
        SaveWidgetPicture(&form, "SelectDirForm");
        form.OkButton->click();
    }));
    EXPECT_EQ(seen.front(), (std::vector<std::string>{"a", "inner"}));
    EXPECT_EQ(folders, (std::vector<std::string>{tree.File("a/inner"), tree.File("a"), tree.File("a/inner"),
                                                  tree.File("a")}));
    EXPECT_EQ(dialog.Dir, tree.File("a"));
}

TEST_F(SelectDirDialogTest, CreatingFolders)
{
    const struct {
        std::optional<std::string> answer;
        const char* message; // "" for none
    } cases[] = {
        {"inner", "Directory already exists!"},
        {"", "Invalid filename!"},
        {"x/y", "Invalid filename!"},
        {"..", "Invalid filename!"},
        {".", "Invalid filename!"},
        {"plain-file", "Cannot create new folder!"},
        {std::nullopt, ""},
        {"fresh", ""},
    };
    // One answer for each click below, in the same order. The nullopt stands for a prompt that was
    // cancelled, which must pass without a message.
    for (const auto& c : cases)
        hooks->QueueInput(c.answer);
    // A file of this name has to lie in the folder where the new one is made; the one from SetUp
    // is at the top of the tree. It blocks the creation although no such folder exists.
    tree.WriteFile("a/plain-file", "x");
    dialog.InitialDir = tree.Path();
    std::vector<std::string> rows;
    Run([&](TSelectDirForm& form) {
        // Moves away from the initial folder first, which shows that new folders are made in the
        // folder on display.
        form.vGoTo(tree.File("a"));
        for (size_t i = 0; i < std::size(cases); ++i)
            form.NewFolderButton->click();
        rows = Rows(form);
        form.OkButton->click();
    });
    std::vector<std::string> messages;
    // Anything that is not a name prompt counts as a message, so an unexpected question would also
    // break the comparison below.
    for (const auto& call : hooks->Calls()) {
        if (call.kind == ScriptedUserInteraction::CallKind::InputText) {
            EXPECT_EQ(call.caption, "Create new folder");
            EXPECT_EQ(call.text, "Insert name");
        } else {
            messages.push_back(call.text);
        }
    }
    EXPECT_EQ(messages, (std::vector<std::string>{"Directory already exists!", "Invalid filename!", "Invalid filename!",
                                                  "Invalid filename!", "Invalid filename!", "Cannot create new folder!"}));
    EXPECT_TRUE(fs::is_directory(tree.File("a/fresh")));
    // The full listing also shows that the refused names left nothing behind: "x/y", for example,
    // did not create an "x".
    EXPECT_EQ(FolderListing(tree.File("a")), "fresh inner plain-file");
    // The new folder appears in the list at once and in sorted order, before "inner", and the
    // plain file is not listed.
    EXPECT_EQ(rows.back(), "inner"); // subfolders only
    EXPECT_EQ(rows[rows.size() - 2], "fresh");
}

TEST_F(SelectDirDialogTest, DeletingFolders)
{
    // The order matters: "empty" is refused first and must still be there for the next row, which
    // removes it. The "/" row runs while the form is still inside "inner", where the row before it
    // went.
    const struct {
        const char* row;
        bool yes;
        const char* message;
    } cases[] = {
        {"b", true, "Cannot delete folder b!"},         // holds a file
        {"empty", false, ""},                           // not confirmed
        {"empty", true, ""},                            // removed
        {"inner", true, "Cannot delete folder inner!"}, // holds nothing but is no subfolder here
        {"/", true, "Cannot delete folder /!"},         // the row "/": nothing is removed
        {"plain-file", true, "Cannot delete folder plain-file!"},
    };
    // A second "inner" at the top of the tree, apart from a/inner, so that the form can enter it
    // and meet it as a path row.
    fs::create_directories(tree.File("inner"));
    fs::create_directories(tree.File("a"));
    dialog.InitialDir = tree.Path();
    std::vector<std::string> rows;
    Run([&](TSelectDirForm& form) {
        for (const auto& c : cases) {
            hooks->QueueYesNo(c.yes);
            if (std::string(c.row) == "inner")
                form.vGoTo(tree.File("inner")); // its own path row
            if (std::string(c.row) == "plain-file") {
                // The move comes before the added row, because going to a folder fills the list
                // anew. The list shows subfolders only, so a row for a file has to be put in by
                // hand.
                form.vGoTo(tree.Path());
                form.DirListBox->addItem("plain-file"); // not a folder
            }
            Select(form, c.row);
            form.DeleteFolderButton->click();
        }
        rows = Rows(form);
        // Cancel does not bring deleted folders back: "empty" must still be gone in the checks
        // below.
        form.CancelButton->click();
    });
    std::vector<std::string> texts = hooks->Texts();
    EXPECT_EQ(texts.front(), "Are you sure you want to delete folder b ?");
    std::vector<std::string> messages;
    // The recorded texts include the confirmation questions as well, so the messages are picked
    // out by kind.
    for (const auto& call : hooks->Calls())
        if (call.kind == ScriptedUserInteraction::CallKind::ShowMessage)
            messages.push_back(call.text);
    EXPECT_EQ(messages, (std::vector<std::string>{"Cannot delete folder b!", "Cannot delete folder inner!",
                                                  "Cannot delete folder /!", "Cannot delete folder plain-file!"}));
    EXPECT_FALSE(fs::exists(tree.File("empty")));
    // Deleting does not reach into a folder that holds something: the refused "b" keeps its file.
    EXPECT_TRUE(fs::exists(tree.File("b/keep.txt")));
    EXPECT_TRUE(fs::exists(tree.File("inner")));
    EXPECT_TRUE(fs::exists(tree.File("plain-file")));
    EXPECT_TRUE(fs::exists(tree.Path()));
}

TEST_F(SelectDirDialogTest, ADriveThatCannotBeReadBringsThePreviousOneBack)
{
    dialog.InitialDir = tree.File("a");
    std::string shown;
    // Stays -1 if the action never runs, which keeps that case apart from 0, a selection that did
    // not return.
    int selected = -1;
    Run([&](TSelectDirForm& form) {
        const int before = form.DriveComboBox->currentIndex();
        form.DriveComboBox->addItem("/no-such-volume", "/no-such-volume");
        // Changing the index runs the form's handler before this call returns, so the message has
        // been given and the old drive selected again by the next line.
        form.DriveComboBox->setCurrentIndex(form.DriveComboBox->count() - 1);
        selected = form.DriveComboBox->currentIndex() == before ? 1 : 0;
        shown = form.CurrentFolder();
        // Label and path differ here, so reaching "b" shows that the form follows the item's data
        // and not its text.
        form.DriveComboBox->addItem("volume", QString::fromStdString(tree.File("b")));
        form.DriveComboBox->setCurrentIndex(form.DriveComboBox->count() - 1);
        EXPECT_EQ(form.CurrentFolder(), tree.File("b"));
        form.OkButton->click();
    });
    // Exactly one message: neither the return to the earlier drive nor the change to the readable
    // one adds another.
    EXPECT_EQ(hooks->Texts(), (std::vector<std::string>{"Cannot read drive /no-such-volume !"}));
    EXPECT_EQ(selected, 1);
    EXPECT_EQ(shown, tree.File("a"));
    EXPECT_EQ(dialog.Dir, tree.File("b"));
}

TEST(SelectDirFormDrives, RootHomeAndMountedVolumes)
{
    // The closing slash must be gone from the resulting entry, "/home/tester".
    setenv("HOME", "/home/tester/", 1);
    // Lines in the format of /proc/mounts, where a space in a path is written as the octal escape
    // \040. The proc and /run/user entries must be left out, the root must not appear a second
    // time, and /mnt/backup, mounted twice, must be listed once.
    const std::string mounts = "proc /proc proc rw 0 0\n"
                               "/dev/sda1 / ext4 rw 0 0\n"
                               "/dev/sdb1 /media/tester/USB\\040STICK vfat rw 0 0\n"
                               "/dev/sdc1 /mnt/backup ext4 rw 0 0\n"
                               "tmpfs /run/user/0 tmpfs rw 0 0\n"
                               "/dev/sdd1 /run/media/tester/CARD exfat rw 0 0\n"
                               "/dev/sdc1 /mnt/backup ext4 rw 0 0\n";
    // The mount table is passed in as text, so the result does not depend on the volumes of the
    // machine running the test. The root and the home folder come first, then the volumes.
    EXPECT_EQ(TSelectDirForm::Drives(mounts),
              (std::vector<std::string>{"/", "/home/tester", "/media/tester/USB STICK", "/mnt/backup",
                                        "/run/media/tester/CARD"}));
}

} // namespace
