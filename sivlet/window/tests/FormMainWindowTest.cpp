// The filter editor's window under the offscreen platform, over a temporary folder of fixture
// files that is also the program's folder: the tree, each page filled from its node, storing and
// saving, new files, Add, Remove and Copy to selected, and the questions before changes would be
// dropped. The user's answers are scripted; a picture of each page is saved for a person to look at.
#include "FormMain.h"

#include "Exception.h"
#include "FilterFileFixture.h"
#include "FilterFrame.h"
#include "NewFilterFile.h"
#include "ProgramFolder.h"
#include "ScriptedUserInteraction.h"
#include "TestFolders.h"
#include "UiTestSupport.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QTreeWidget>

#include <algorithm>
#include <filesystem>
#include <functional>

namespace {

// Used in the comparisons so that a failing check prints the text as a plain std::string.
std::string Text(const QString& text) { return text.toStdString(); }

// alpha.xml: set "Serial" (filters "Framed" and "TwoAddr") and set "Six" (six filters);
// beta.xml: set "Other" with filter "Lone"; junk.xml is no filter file.
void WriteFixtureFolder(const TTempFolder& folder)
{
    TKYVFilterFile alpha;
    alpha.Comment = "First file";
    TKYVFilterSet* serial = alpha.AddSet(std::make_unique<TKYVFilterSet>());
    serial->Name = "Serial";
    TKYVFilter* framed = serial->AddFilter(FixtureFilter("Framed", 7, {1}));
    framed->SetMaxLen(300);
    framed->SetOffset(-16);
    // The page writes Extension from index 1 on, so this byte comes first in its text: \80 and
    // then eight \00. The save test types \00\80 and finds 0x80 in Extension[2] for the same
    // reason.
    framed->Extension[1] = 0x80;
    framed->SetAttribute(0x8000, 1);
    framed->SetEndCharCount(2);
    framed->SetEndChar(0, 0x0D);
    framed->SetEndChar(1, 0x0A);
    TKYVFilterLine start = FixtureLine("Start1", 0);
    start.SetValueCount(1);
    start.SetValue1(0x7E);
    // With the line that FixtureFilter makes for address position 1, Start1 and Length1 bring the
    // filter to three lines, the count that the save and copy tests look for.
    framed->AddLine(start);
    framed->AddLine(FixtureLine("Length1", 3));
    framed->FrameLength = 12;
    serial->AddFilter(FixtureFilter("TwoAddr", 8, {1, 2}));
    TKYVFilterSet* six = alpha.AddSet(std::make_unique<TKYVFilterSet>());
    six->Name = "Six";
    // Both values are there to be recognised later: EntryKind 1 shows that a copied set took over
    // its source's settings, and DisplayFormat 2 must check the second radio button of the set
    // page.
    six->EntryKind = 1;
    six->DisplayFormat = 2;
    // Six filters make the set page show its warning about too many filters; the two in "Serial"
    // do not.
    for (int i = 1; i <= 6; ++i)
        six->AddFilter(FixtureFilter("S" + std::to_string(i), i));
    WriteFilterFile(folder.File("alpha.xml"), alpha);

    TKYVFilterFile beta;
    TKYVFilterSet* other = beta.AddSet(std::make_unique<TKYVFilterSet>());
    other->Name = "Other";
    other->AddFilter(FixtureFilter("Lone", 3));
    WriteFilterFile(folder.File("beta.xml"), beta);
    // This is well-formed XML with a foreign root element. Such a file is left out of the tree
    // without being named in the report below it, unlike a damaged one.
    folder.WriteFile("junk.xml", "<NotAFilterFile/>");
}

// GoogleTest builds this object anew for each test, so every test has its own folder, script of
// answers and window. SetUp prepares all but the window: a test first changes the files it needs
// and then calls Open(), because the window reads the folder as it opens. After that a test
// selects nodes, calls the form's handlers and looks at the widgets, the collection and the disk.
class FormMainWindow : public UiTest {
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        Hooks = std::make_shared<ScriptedUserInteraction>();
        // The scripted answers are in place before any window exists, so each question a window
        // asks goes to Hooks, where tests queue answers and read what was asked.
        Scope = std::make_unique<ScopedUserInteraction>(Hooks);
        WriteFixtureFolder(Folder);
        SetProgramFolderForTests(Folder.Path());
    }

    void TearDown() override
    {
        // The window goes first, while the program folder and the scripted answers it was opened
        // with are still set. The base class, set up first, is taken down last.
        Form.reset();
        SetProgramFolderForTests("");
        Scope.reset();
        UiTest::TearDown();
    }

    void Open()
    {
        Form = std::make_unique<TMainForm>();
        // The lambda reads NextFolder when the window asks for a folder, not when it is installed.
        // A test can therefore set NextFolder just before each click on ToolButton1.
        Form->ChooseFolder = [this](const std::string&) { return NextFolder; };
        Form->show();
        // ASSERT_TRUE only leaves Open(); the test that called it goes on with its next line.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(Form.get()));
    }

    template <class T = QWidget>
    T* Child(const char* name) const
    {
        // findChild searches by object name and by type, so a widget of another class under that
        // name also gives null. The check then prints the name, and the null goes back to the
        // caller.
        T* child = Form->findChild<T*>(name);
        EXPECT_NE(child, nullptr) << name;
        return child;
    }

    QTreeWidget* Tree() const { return Child<QTreeWidget>("TreeView1"); }
    QLineEdit* Edit(const char* name) const { return Child<QLineEdit>(name); }
    std::string EditText(const char* name) const { return Text(Edit(name)->text()); }
    void Type(const char* name, const char* text) const
    {
        // Without clear() the keys would be added to the old text. Keys are sent instead of
        // calling setText because QLineEdit emits textEdited only for a user's edits.
        Edit(name)->clear();
        QTest::keyClicks(Edit(name), text);
    }

    // The node of that path of texts ("alpha.xml", "Serial", "Framed"), selected.
    QTreeWidgetItem* Select(std::initializer_list<const char*> path)
    {
        QTreeWidgetItem* node = nullptr;
        for (const char* text : path) {
            QTreeWidgetItem* found = nullptr;
            // The first text is looked up among the top-level items, each later one among the
            // children of the node found before it.
            const int count = node ? node->childCount() : Tree()->topLevelItemCount();
            for (int i = 0; i < count && !found; ++i) {
                QTreeWidgetItem* child = node ? node->child(i) : Tree()->topLevelItem(i);
                // The whole text must match, so a file changed in memory is found as "beta.xml *"
                // and no longer as "beta.xml".
                if (Text(child->text(0)) == text)
                    found = child;
            }
            EXPECT_NE(found, nullptr) << text;
            // A path that does not match leaves the tree's current item as it was.
            if (!found)
                return nullptr;
            node = found;
        }
        // This moves only the selection; the page shown stays. The copy and store tests depend on
        // that, with one node's page shown while another node is selected.
        Tree()->setCurrentItem(node);
        return node;
    }

    void Show(std::initializer_list<const char*> path)
    {
        Select(path);
        // ShowTreeNode first stores the page shown so far and then fills the page of the selected
        // node. A second Show is therefore also how a test stores its edits, and it throws if a
        // field cannot be stored.
        Form->ShowTreeNode();
    }

    std::vector<std::string> TopTexts() const
    {
        std::vector<std::string> texts;
        for (int i = 0; i < Tree()->topLevelItemCount(); ++i)
            texts.push_back(Text(Tree()->topLevelItem(i)->text(0)));
        return texts;
    }

    // Tries to store the shown page by moving to the selected node. It gives the message of the
    // exception when the page is refused, and "stored" when it is accepted.
    std::string StoreMessage()
    {
        try {
            Form->ShowTreeNode();
        } catch (const Exception& error) {
            return error.Message;
        }
        return "stored";
    }

    TTestConfigHome Home;
    TTempFolder Folder;
    // What the window gets when it asks for a folder. It is empty until a test sets it, so it must
    // be set before ToolButton1 is used.
    std::string NextFolder;
    std::shared_ptr<ScriptedUserInteraction> Hooks;
    std::unique_ptr<ScopedUserInteraction> Scope;
    std::unique_ptr<TMainForm> Form;
};

TEST_F(FormMainWindow, TreeShowsFilesSetsAndFiltersExpanded)
{
    Open();
    EXPECT_EQ(Text(Child<QLabel>("LabelPath")->text()), Folder.Path() + "/");
    EXPECT_EQ(TopTexts(), (std::vector<std::string>{"alpha.xml", "beta.xml"}));
    QTreeWidgetItem* alpha = Tree()->topLevelItem(0);
    ASSERT_EQ(alpha->childCount(), 2);
    EXPECT_EQ(Text(alpha->child(0)->text(0)), "Serial");
    EXPECT_EQ(Text(alpha->child(0)->child(1)->text(0)), "TwoAddr");
    EXPECT_EQ(alpha->child(1)->childCount(), 6);
    EXPECT_TRUE(alpha->isExpanded());
    EXPECT_TRUE(alpha->child(0)->isExpanded());
    // The window undoes a collapse: the node must be expanded again right after it.
    Tree()->collapseItem(alpha);
    EXPECT_TRUE(alpha->isExpanded());
    // Filling the tree shows no page; one appears only once a node is shown.
    EXPECT_EQ(Form->VisiblePage(), nullptr);

    // A file changed in memory shows " *".
    Select({"beta.xml"});
    // Add on a file node appends a set, which changes beta.xml in memory. The tree is built again,
    // and the same file must be the current item under its new text.
    Form->ToolButtonAddClick();
    EXPECT_EQ(TopTexts(), (std::vector<std::string>{"alpha.xml", "beta.xml *"}));
    EXPECT_EQ(Text(Tree()->currentItem()->text(0)), "beta.xml *");
}

// Damaged files stay out of the tree and untouched, and the window names them below the tree
// each time it reads the folder, with no box for them.
TEST_F(FormMainWindow, FilesLeftOutOfTheTreeAreNamedWithTheirDamage)
{
    const std::string alpha = Folder.ReadFile("alpha.xml");
    const size_t cutAt = alpha.find("<Name>TwoAddr");
    ASSERT_NE(cutAt, std::string::npos);
    // The cut falls three characters into the tag, so the file ends in "<Na" and the parser stops
    // inside a start tag.
    const std::string cut = alpha.substr(0, cutAt + 3);
    // The last line's number is the count of line breaks plus one. The damage lies at the very
    // end, so the report names this number twice, as the line and as the total.
    const auto lines = std::count(cut.begin(), cut.end(), '\n') + 1;
    Folder.WriteFile("cut.xml", cut);
    Folder.WriteFile("empty.xml", "");
    Open();
    const auto* report = Child<QLabel>("LabelLeftOut");
    ASSERT_NE(report, nullptr);
    const std::string named = "Files left out of the tree (they stay on disk as they are):\ncut.xml: line " +
                              std::to_string(lines) + " of " + std::to_string(lines) +
                              ", where the file ends: Error parsing start element tag\nempty.xml: the file is empty";
    EXPECT_EQ(TopTexts(), (std::vector<std::string>{"alpha.xml", "beta.xml"}));
    EXPECT_TRUE(report->isVisible());
    EXPECT_EQ(Text(report->text()), named);
    SaveWidgetPicture(Form.get(), "sivlet_files_left_out");

    struct Case {
        const char* name;
        const char* button;
        std::function<void()> onDisk;
        std::vector<std::string> tree;
        std::string report;
    };
    // The cases build on each other, with one window and one folder. The second report is the
    // first without its last line, the one for empty.xml. By the third case that file is gone, so
    // mending cut.xml leaves nothing to report.
    const std::vector<Case> cases = {
        {"read again after Save all", "ToolButtonSaveAll", [] {}, {"alpha.xml", "beta.xml"}, named},
        {"the empty file gone", "ToolButton1", [this] { std::filesystem::remove(Folder.File("empty.xml")); },
         {"alpha.xml", "beta.xml"}, named.substr(0, named.rfind('\n'))},
        {"the cut file mended", "ToolButton1", [this, &alpha] { Folder.WriteFile("cut.xml", alpha); },
         {"alpha.xml", "beta.xml", "cut.xml"}, ""},
    };
    // Choosing the folder that is already shown makes ToolButton1 read it again.
    NextFolder = Folder.Path();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.onDisk();
        QTest::mouseClick(Child<QToolButton>(c.button), Qt::LeftButton);
        EXPECT_EQ(TopTexts(), c.tree);
        // With nothing left out the label is hidden altogether, not shown empty.
        EXPECT_EQ(report->isVisible(), !c.report.empty());
        if (!c.report.empty()) {
            EXPECT_EQ(Text(report->text()), c.report);
        }
    }
    EXPECT_TRUE(Hooks->Texts().empty());
}

TEST_F(FormMainWindow, FilterNodeFillsTheFilterPage)
{
    Open();
    Show({"alpha.xml", "Serial", "Framed"});
    EXPECT_EQ(Form->VisiblePage(), Child("TabSheetFilter"));
    EXPECT_EQ(Text(Child<QLabel>("LabelFilterCaption")->text()), "Framed");
    EXPECT_EQ(EditText("LabeledEditID"), "7");
    EXPECT_EQ(EditText("LabeledEditMaxLen"), "300");
    EXPECT_EQ(EditText("LabeledEditLengthOffset"), "-16");
    EXPECT_EQ(EditText("LabeledEditExtension"), "\\80\\00\\00\\00\\00\\00\\00\\00\\00");
    EXPECT_EQ(EditText("LabeledEditEndCharCount"), "2");
    // Two characters are shown because the count is 2; the count decides how many of the stored
    // ones appear.
    EXPECT_EQ(EditText("LabeledEditEndchars"), "\\0D\\0A");
    auto* flags = Child<QListWidget>("CheckListBoxFlags");
    EXPECT_EQ(flags->item(1)->checkState(), Qt::Checked);  // TX
    EXPECT_EQ(flags->item(0)->checkState(), Qt::Unchecked); // RX
    auto* frame = Child<TFrameFilter>("FrameFilter1");
    EXPECT_EQ(frame->GetVisibleLength(), 12);
    // A block's text is the line's name, a colon and its start value in hex.
    EXPECT_EQ(frame->Block(0)->text(), "Start1:7E");
    // Position 1 is the address position given to FixtureFilter, and position 3 comes from the
    // line "Length1".
    EXPECT_EQ(frame->GetFieldLine(4).GetPosition(), 1);
    EXPECT_EQ(frame->GetFieldLine(8).GetPosition(), 3);
    EXPECT_EQ(Form->CurrentSet()->Name, "Serial");
    EXPECT_EQ(Text(Form->windowTitle()).find("[ alpha.xml ]") != std::string::npos, true);
    SaveWidgetPicture(Form.get(), "sivlet_filter_page");
    QScrollArea* scroll = Child<QWidget>("TabSheetFilter")->findChild<QScrollArea*>();
    // The page is longer than its view, so the second picture is taken scrolled to the bottom.
    scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
    SaveWidgetPicture(Form.get(), "sivlet_filter_page_actions");

    // The count handler shows the stored end characters and marks the page modified.
    Type("LabeledEditEndCharCount", "3");
    // Type() emptied the count before entering 3, yet 0D and 0A are back: they come from the
    // filter and not from the text that was shown. The third character was never set by the
    // fixture and reads 00.
    EXPECT_EQ(EditText("LabeledEditEndchars"), "\\0D\\0A\\00");
    EXPECT_TRUE(Form->IsModified());
    EXPECT_EQ(Text(Child<QLabel>("LabelFilterCaption")->text()), "Framed *");
}

TEST_F(FormMainWindow, SetAndFileNodesFillTheirPages)
{
    Open();
    Show({"alpha.xml", "Six"});
    EXPECT_EQ(Form->VisiblePage(), Child("TabSheetSet"));
    EXPECT_EQ(EditText("EditSetName"), "Six");
    EXPECT_EQ(Text(Child<QLabel>("LabelSetFilterCount")->text()), "6");
    // isHidden() looks at the label's own flag, so the answer does not depend on whether the page
    // around it is visible.
    EXPECT_FALSE(Child<QLabel>("LabelSetTooManyFiltersWarning")->isHidden());
    EXPECT_TRUE(Child<QLabel>("LabelAddressWarning")->isHidden());
    auto radios = Child<QWidget>("RadioGroupFormat")->findChildren<QRadioButton*>();
    EXPECT_TRUE(radios[1]->isChecked()); // ASCII Hex
    SaveWidgetPicture(Form.get(), "sivlet_set_page_six");

    Show({"alpha.xml", "Serial"});
    EXPECT_TRUE(Child<QLabel>("LabelSetTooManyFiltersWarning")->isHidden());
    // "Framed" has one address position and "TwoAddr" has two, so the set has no single address
    // length. The page warns about it and shows 1, the length of "Framed".
    EXPECT_FALSE(Child<QLabel>("LabelAddressWarning")->isHidden());
    EXPECT_EQ(Text(Child<QLabel>("LabelAddressLength")->text()), "1");
    SaveWidgetPicture(Form.get(), "sivlet_set_page");

    Show({"alpha.xml"});
    EXPECT_EQ(Form->VisiblePage(), Child("TabSheetFile"));
    EXPECT_EQ(EditText("EditFileName"), "alpha.xml");
    EXPECT_EQ(EditText("EditComment"), "First file");
    EXPECT_EQ(Text(Child<QLabel>("LabelFileSetCount")->text()), "2");
    // Two filters in "Serial" and six in "Six" make eight.
    EXPECT_EQ(Text(Child<QLabel>("LabelFileFilterCount")->text()), "8");
    SaveWidgetPicture(Form.get(), "sivlet_file_page");
    // Showing unchanged pages and moving on changes no file.
    EXPECT_FALSE(Form->Collection().IsModified());
}

TEST_F(FormMainWindow, FileNamesAreStoredWithXml)
{
    Open();
    // A name without an extension gets .xml, another extension is replaced, and an upper-case one
    // is written in lower case.
    const std::pair<const char*, const char*> cases[] = {{"abc", "abc.xml"}, {"def.txt", "def.xml"}, {"ghi.XML", "ghi.xml"}};
    for (const auto& [typed, stored] : cases) {
        // The renamed file keeps its place in the tree.
        Tree()->setCurrentItem(Tree()->topLevelItem(1));
        Form->ShowTreeNode();
        // The name is copied before typing, because the second ShowTreeNode renames the file. Each
        // round renames the result of the one before: beta.xml becomes abc.xml, then def.xml, then
        // ghi.xml.
        const std::string old = Form->CurrentFile()->GetFileName();
        Type("EditFileName", typed);
        Form->ShowTreeNode();
        EXPECT_EQ(EditText("EditFileName"), stored);
        EXPECT_EQ(Form->CurrentFile()->GetFileName(), stored) << typed;
        // The rename reaches the disk as soon as the page is stored, without any save.
        EXPECT_TRUE(std::filesystem::exists(Folder.File(stored))) << typed;
        EXPECT_FALSE(std::filesystem::exists(Folder.File(old))) << typed;
    }
    EXPECT_TRUE(Hooks->Calls().empty());
}

TEST_F(FormMainWindow, SaveCurrentWritesWhatLoadsBackTheSame)
{
    Open();
    Show({"alpha.xml", "Serial", "Framed"});
    Type("LabeledEditName", "Edited");
    Type("LabeledEditMaxLen", "1000");
    Type("LabeledEditLengthOffset", "5");
    Type("LabeledEditSendTo", "65535");
    Type("LabeledEditDiscard", "12");
    Type("LabeledEditExtension", "\\00\\80");
    Child<QListWidget>("CheckListBoxFlags")->item(0)->setCheckState(Qt::Checked); // RX
    // A real click also tests that the button is connected, which a direct call of the handler
    // would not.
    QTest::mouseClick(Form->findChild<QWidget*>("ToolButtonSaveCurrent"), Qt::LeftButton);
    EXPECT_TRUE(Hooks->Calls().empty());
    EXPECT_FALSE(Form->Collection().IsModified());

    const std::string saved = Folder.ReadFile("alpha.xml");
    TKYVFilterFile file;
    ASSERT_TRUE(file.LoadFromFile(Folder.File("alpha.xml")));
    // Writing the loaded file out again must give the same text byte for byte, so nothing is lost
    // or reordered between saving and loading.
    EXPECT_EQ(file.GetText(), saved);
    const TKYVFilter* filter = file.GetSet(0)->GetFilter(0);
    EXPECT_EQ(filter->GetName(), "Edited");
    EXPECT_EQ(filter->GetMaxLen(), 1000);
    EXPECT_EQ(filter->GetOffset(), 5);
    EXPECT_EQ(filter->GetSendTo(), 0xFFFF);
    EXPECT_EQ(filter->GetDiscard(), 12);
    // The second byte typed is Extension[2], as the page starts at index 1. The 0x80 the fixture
    // put into Extension[1] was replaced by the typed 00.
    EXPECT_EQ(filter->Extension[2], 0x80);
    EXPECT_TRUE(filter->GetAttribute(0x0002));
    EXPECT_TRUE(filter->GetAttribute(0x0001)); // filter on stays
    // The address line, Start1 and Length1 are all still there, though only other fields were
    // edited.
    EXPECT_EQ(filter->GetLineCount(), 3);
    EXPECT_EQ(filter->FrameLength, 12);
    // The folder was loaded again.
    EXPECT_EQ(Text(Tree()->topLevelItem(0)->child(0)->child(0)->text(0)), "Edited");
}

TEST_F(FormMainWindow, SaveCurrentAsksBeforeDroppingAnotherFilesChanges)
{
    Open();
    Select({"beta.xml"});
    Form->ToolButtonAddClick();
    Show({"alpha.xml", "Serial", "Framed"});
    Type("LabeledEditName", "Saved");
    // This No answers the question about loading the folder again, which would drop the change in
    // beta.xml. It does not stop the save: alpha.xml is on disk all the same.
    Hooks->QueueYesNo(false);
    Form->ToolButtonSaveCurrentClick();
    EXPECT_NE(Folder.ReadFile("alpha.xml").find("<Name>Saved</Name>"), std::string::npos);
    EXPECT_EQ(Hooks->Texts().size(), 1u);
    // alpha.xml has no star because it was written, while beta.xml keeps its star and, in memory,
    // its second set.
    EXPECT_EQ(TopTexts(), (std::vector<std::string>{"alpha.xml", "beta.xml *"}));
    EXPECT_EQ(Form->Collection().GetFile(1)->GetSetCount(), 2);
}

TEST_F(FormMainWindow, NewFileGoesToTheProgramsFolder)
{
    TTempFolder shown;
    // The first name is already taken in the program's folder, so the new file must get number 2.
    Folder.WriteFile("NewFilterFile1.xml", NewFilterFileTemplate());
    Open();
    NextFolder = shown.Path();
    Form->ToolButton1Click();
    EXPECT_EQ(Form->Folder(), shown.Path() + "/");
    EXPECT_TRUE(TopTexts().empty());
    Form->ButtonNewFileClick();
    EXPECT_EQ(Folder.ReadFile("NewFilterFile2.xml"), NewFilterFileTemplate());
    // The shown folder stays empty: where a new file goes does not depend on which folder is open.
    EXPECT_EQ(FolderListing(shown.Path()), "");

    NextFolder = Folder.Path();
    Form->ToolButton1Click();
    // The new file loads as a filter file, so the template is a valid one. The names are sorted
    // with capitals before small letters.
    EXPECT_EQ(TopTexts(), (std::vector<std::string>{"NewFilterFile1.xml", "NewFilterFile2.xml", "alpha.xml", "beta.xml"}));
}

TEST_F(FormMainWindow, NewFileThatCannotBeCreatedIsReported)
{
    Open();
    // No folder of that name was made, so creating a file in it fails. The window is already open,
    // so its tree still shows the old folder.
    SetProgramFolderForTests(Folder.File("gone"));
    Form->ButtonNewFileClick();
    ASSERT_EQ(Hooks->Texts().size(), 1u);
    EXPECT_EQ(Hooks->Texts()[0], "Cannot create the file " + Folder.File("gone") + "/NewFilterFile1.xml: No such file or directory");
    EXPECT_EQ(TopTexts(), (std::vector<std::string>{"alpha.xml", "beta.xml"}));
}

TEST_F(FormMainWindow, AddAppendsBySelectedKind)
{
    Open();
    Select({"beta.xml"});
    Form->ToolButtonAddClick();
    Select({"beta.xml *", "Other"});
    Form->ToolButtonAddClick();
    Select({"beta.xml *", "Other", "Lone"});
    // Add on a filter node appends to the set that holds the filter. "Lone" and the two filters
    // added make three, and the last has index 2.
    Form->ToolButtonAddClick();
    const TKYVFilterFile* beta = Form->Collection().GetFile(1);
    ASSERT_EQ(beta->GetSetCount(), 2);
    EXPECT_EQ(beta->GetSet(1)->Name, "Protocol");
    ASSERT_EQ(beta->GetSet(0)->GetFilterCount(), 3);
    const TKYVFilter* added = beta->GetSet(0)->GetFilter(2);
    EXPECT_EQ(added->GetName(), "Empty filter 1");
    EXPECT_EQ(added->FrameLength, 11);
    // Add selects and rebuilds but opens no page.
    EXPECT_EQ(Form->VisiblePage(), nullptr);
}

TEST_F(FormMainWindow, RemoveAsksAndRemovesOnYes)
{
    Open();
    Show({"alpha.xml", "Serial", "TwoAddr"});
    Hooks->QueueYesNo(false);
    Form->ToolButtonRemoveClick();
    EXPECT_EQ(Form->Collection().GetFile(0)->GetSet(0)->GetFilterCount(), 2);
    // The node is selected again so that the second try does not depend on what the refused one
    // left selected.
    Select({"alpha.xml", "Serial", "TwoAddr"});
    Hooks->QueueYesNo(true);
    Form->ToolButtonRemoveClick();
    EXPECT_EQ(Form->Collection().GetFile(0)->GetSet(0)->GetFilterCount(), 1);
    // The removed filter was the one on the page. If the window kept it as the current filter, the
    // next store would write into an object that no longer exists.
    EXPECT_EQ(Form->CurrentFilter(), nullptr);
    EXPECT_EQ(Form->VisiblePage(), nullptr);

    // A set removed takes its current filter with it: nothing is stored into it later.
    Show({"alpha.xml *", "Serial", "Framed"});
    // Only the selection moves to the set; the page still belongs to "Framed". The removal must
    // therefore clear a current filter that lies inside the removed set.
    Select({"alpha.xml *", "Serial"});
    Hooks->QueueYesNo(true);
    Form->ToolButtonRemoveClick();
    EXPECT_EQ(Form->CurrentFilter(), nullptr);
    EXPECT_EQ(Form->Collection().GetFile(0)->GetSetCount(), 1);

    Select({"beta.xml"});
    // This one answer is for the deletion. The click then asks a second question, about loading
    // the folder again, and a question with no queued answer is answered No.
    Hooks->QueueYesNo(true);
    Form->ToolButtonRemoveClick();
    EXPECT_FALSE(std::filesystem::exists(Folder.File("beta.xml")));
    EXPECT_EQ(Hooks->Texts(), (std::vector<std::string>{"Really remove filter TwoAddr ?", "Really remove filter TwoAddr ?",
                                                       "Really remove the filter set Serial ?",
                                                       "Really delete file " + Folder.File("beta.xml") + " ?",
                                                       // alpha.xml still holds the removals
                                                       "There are unsaved changes, which loading the folder again would drop. "
                                                       "Do you really wish to drop them?"}));
    // No kept the other file's changes and the folder: only the tree was built again.
    EXPECT_EQ(TopTexts(), (std::vector<std::string>{"alpha.xml *"}));
}

TEST_F(FormMainWindow, CancellingAFileRemovalKeepsUnsavedChanges)
{
    Open();
    Select({"alpha.xml"});
    Form->ToolButtonAddClick();
    Select({"beta.xml"});
    Hooks->QueueYesNo(false);
    Form->ToolButtonRemoveClick();
    EXPECT_TRUE(std::filesystem::exists(Folder.File("beta.xml")));
    EXPECT_EQ(TopTexts(), (std::vector<std::string>{"alpha.xml *", "beta.xml"}));
    // One question only: after a No the window does not go on to load the folder again, so it has
    // no reason to ask about the change in alpha.xml.
    EXPECT_EQ(Hooks->Texts().size(), 1u);
}

TEST_F(FormMainWindow, FileThatCannotBeDeletedIsReported)
{
    Open();
    // The file is deleted behind the window's back. The node is still in the tree, so removing it
    // gets as far as the disk and fails there.
    std::filesystem::remove(Folder.File("beta.xml"));
    Select({"beta.xml"});
    Hooks->QueueYesNo(true);
    Form->ToolButtonRemoveClick();
    // The first text is the question whether to delete, the second the report of the failure.
    ASSERT_EQ(Hooks->Texts().size(), 2u);
    EXPECT_EQ(Hooks->Texts()[1], "Cannot delete the file " + Folder.File("beta.xml") + ": No such file or directory");
}

TEST_F(FormMainWindow, CopyToSelected)
{
    Open();
    // The Filter page onto another filter: it takes the page, and becomes the current filter.
    Show({"alpha.xml", "Serial", "Framed"});
    // Select leaves the page on "Framed", so the page is the source of the copy and the selected
    // node its target.
    Select({"beta.xml", "Other", "Lone"});
    Form->ButtonSaveToClick();
    const TKYVFilter* lone = Form->Collection().GetFile(1)->GetSet(0)->GetFilter(0);
    EXPECT_EQ(lone->GetName(), "Framed");
    EXPECT_EQ(lone->GetMaxLen(), 300);
    EXPECT_EQ(lone->GetLineCount(), 3);
    EXPECT_EQ(Form->CurrentFilter(), lone);

    // The Filter page onto a file: a new set "Protocol" holding a copy.
    Select({"beta.xml *"});
    Form->ButtonSaveToClick();
    // This pointer is used to the end of the test. Copies rebuild the tree, but they do not load
    // the files again.
    const TKYVFilterFile* beta = Form->Collection().GetFile(1);
    ASSERT_EQ(beta->GetSetCount(), 2);
    EXPECT_EQ(beta->GetSet(1)->Name, "Protocol");
    EXPECT_EQ(beta->GetSet(1)->GetFilter(0)->GetMaxLen(), 300);

    // A shown set onto a file and onto another set; onto itself nothing changes.
    Show({"alpha.xml", "Six"});
    Select({"beta.xml *"});
    Form->ButtonSaveToClick();
    // A file as target gets a further set, so its two sets become three.
    ASSERT_EQ(beta->GetSetCount(), 3);
    EXPECT_EQ(beta->GetSet(2)->Name, "Six");
    EXPECT_EQ(beta->GetSet(2)->GetFilterCount(), 6);
    // Each tree build makes the selected node the shown one: show the source again.
    Show({"alpha.xml", "Six"});
    // The set is still called "Other": the copy onto its filter "Lone" changed the filter and not
    // the set.
    Select({"beta.xml *", "Other"});
    Form->ButtonSaveToClick();
    EXPECT_EQ(beta->GetSet(0)->Name, "Six");
    EXPECT_EQ(beta->GetSet(0)->EntryKind, 1);
    Show({"alpha.xml", "Six"});
    // The file's whole text is compared, so a set doubled or altered by copying it onto itself
    // would show up.
    const std::string before = Form->Collection().GetFile(0)->GetText();
    Form->ButtonSaveToClick();
    EXPECT_EQ(Form->Collection().GetFile(0)->GetText(), before);
}

TEST_F(FormMainWindow, LoadThatWouldDropChangesAsksFirst)
{
    struct Case {
        const char* what;
        std::function<void()> change;
    };
    // The first change is already in the collection when the folder is chosen. The others exist
    // only on a page that has not been stored, and both kinds must lead to the same question.
    const Case cases[] = {
        {"modified file", [this] { Select({"beta.xml"}); Form->ToolButtonAddClick(); }},
        {"filter field", [this] { Show({"beta.xml", "Other", "Lone"}); Type("LabeledEditName", "x"); }},
        {"filter block", [this] {
             Show({"beta.xml", "Other", "Lone"});
             QTest::mouseClick(Form->findChild<QWidget*>("Button2"), Qt::LeftButton);
         }},
        {"set name", [this] { Show({"beta.xml", "Other"}); Type("EditSetName", "y"); }},
        {"set format", [this] {
             Show({"beta.xml", "Other"});
             // setChecked emits toggled but not clicked, so the window has to notice the change of
             // state itself.
             Child<QWidget>("RadioGroupEntry")->findChildren<QRadioButton*>()[2]->setChecked(true);
         }},
        {"file comment", [this] { Show({"beta.xml"}); Type("EditComment", "z"); }},
        {"file name", [this] { Show({"beta.xml"}); Type("EditFileName", "other.xml"); }},
    };
    // Loading a folder without files empties the tree, which shows clearly whether the load took
    // place.
    TTempFolder empty;
    for (const Case& each : cases) {
        Open();
        each.change();
        const QWidget* page = Form->VisiblePage();
        NextFolder = empty.Path();
        Hooks->QueueYesNo(false);
        Form->ToolButton1Click();
        EXPECT_EQ(Hooks->Texts().back(),
                  "There are unsaved changes, which loading the folder again would drop. Do you really wish to drop them?")
            << each.what;
        EXPECT_EQ(Form->Folder(), Folder.Path() + "/") << each.what;
        EXPECT_EQ(TopTexts().size(), 2u) << each.what;
        EXPECT_TRUE(Form->Collection().IsModified() || Form->HasUnstoredEdits()) << each.what;
        EXPECT_EQ(Form->VisiblePage(), page) << each.what;
        // Closing asks too.
        const size_t asked = Hooks->Texts().size();
        // No answer is queued here, so the question is answered No and the window must refuse to
        // close.
        EXPECT_FALSE(Form->FormCloseQuery()) << each.what;
        EXPECT_EQ(Hooks->Texts().size(), asked + 1) << each.what;
        Hooks->QueueYesNo(true);
        Form->ToolButton1Click();
        EXPECT_EQ(Form->Folder(), empty.Path() + "/") << each.what;
        EXPECT_TRUE(TopTexts().empty()) << each.what;
        // The old window is gone before the next case opens its own and reads the folder again.
        Form.reset();
    }
}

TEST_F(FormMainWindow, FilterPageIsStoredAllOrNothing)
{
    Open();
    Show({"alpha.xml", "Serial", "Framed"});
    // Taken before the name is typed. The new name is valid by itself, so a store that wrote field
    // by field would show up as a difference from this text.
    const std::string before = Form->Collection().GetFile(0)->GetText();
    Type("LabeledEditName", "Changed");
    const std::pair<const char*, const char*> cases[] = {
        {"LabeledEditMaxLen", "Max Length: 70000 is outside -32768 to 65535"},
        {"LabeledEditEndCharCount", "Endchar count: 7 is outside 0 to 4"},
        {"LabeledEditID", "Filter ID: '1x' is not a valid integer value"},
    };
    const char* const typed[] = {"70000", "7", "1x"};
    for (size_t i = 0; i < std::size(cases); ++i) {
        // The accepted value is put back at the end of each round, so just one field is bad at a
        // time and the message can be tied to it.
        const std::string good = EditText(cases[i].first);
        Type(cases[i].first, typed[i]);
        // Another node is selected so that ShowTreeNode has somewhere to go. It must store the
        // page first, and when that fails the filter page stays.
        Select({"beta.xml"});
        EXPECT_EQ(StoreMessage(), cases[i].second);
        EXPECT_EQ(Form->Collection().GetFile(0)->GetText(), before);
        EXPECT_EQ(Form->VisiblePage(), Child("TabSheetFilter"));
        // Nor does a copy change its target.
        Select({"beta.xml"});
        // The copy reads the same page and must refuse it before it adds a set to beta.xml.
        EXPECT_THROW(Form->ButtonSaveToClick(), Exception);
        EXPECT_EQ(Form->Collection().GetFile(1)->GetSetCount(), 1);
        Type(cases[i].first, good.c_str());
    }
    // A start value that is no hex names its block.
    auto* frame = Child<TFrameFilter>("FrameFilter1");
    frame->Block(0)->setText("Start1:zz");
    EXPECT_EQ(StoreMessage(), "Start1: Exception Error => Invalid HexString 'ZZ' => [TiraxBase::StringHexToInt]");
    frame->Block(0)->setText("Start1:7E");
    EXPECT_EQ(StoreMessage(), "stored");
    // Once every field is valid, the name typed at the start is stored with the rest.
    EXPECT_EQ(Form->Collection().GetFile(0)->GetSet(0)->GetFilter(0)->GetName(), "Changed");
}

TEST_F(FormMainWindow, StoreKeepsOtherAttributeBits)
{
    Open();
    Show({"beta.xml", "Other", "Lone"});
    // Leaving the page stores it. Bit 0x0001 must still be set afterwards, and a store that
    // changes nothing must not mark the file as changed.
    Show({"alpha.xml"});
    const TKYVFilter* lone = Form->Collection().GetFile(1)->GetSet(0)->GetFilter(0);
    EXPECT_TRUE(lone->GetAttribute(0x0001));
    EXPECT_FALSE(Form->Collection().IsModified());
}

TEST_F(FormMainWindow, FailedRenameIsReportedOncePerName)
{
    const std::string question =
        "There are unsaved changes, which loading the folder again would drop. Do you really wish to drop them?";
    Open();
    Show({"beta.xml"});
    // Each save stores the page and tries the name again; the typed name is kept by answering No.
    Type("EditFileName", "alpha.xml");
    Form->ToolButtonSaveAllClick();
    // The same name is refused again but not reported again: two saves give one report and two
    // questions. Each save asks because the name that was refused is still an unsaved change.
    Form->ToolButtonSaveAllClick();
    const std::string refused = "Cannot rename the file " + Folder.File("beta.xml") + " to alpha.xml: a file of that name already exists";
    EXPECT_EQ(Hooks->Texts(), (std::vector<std::string>{refused, question, question}));
    Type("EditFileName", "sub/name");
    Form->ToolButtonSaveAllClick();
    // A different name is reported anew, so this save adds a report and a question to the three
    // texts before.
    ASSERT_EQ(Hooks->Texts().size(), 5u);
    EXPECT_EQ(Hooks->Texts()[3], "Cannot rename the file " + Folder.File("beta.xml") + " to sub/name.xml: the name is not a plain file name");
    EXPECT_TRUE(std::filesystem::exists(Folder.File("beta.xml")));
    // The refused rename must not have written over the file that owns the name.
    EXPECT_EQ(ReadTextFile(Folder.File("alpha.xml")).find("First file") != std::string::npos, true);
}

TEST_F(FormMainWindow, LongFrameLengthIsKeptUnlessTheRulerChanges)
{
    TKYVFilterFile file;
    // The set gets no name here; it is found below as "Protocol", the name a new set starts with.
    TKYVFilterSet* set = file.AddSet(std::make_unique<TKYVFilterSet>());
    set->AddFilter(FixtureFilter("Long", 1))->FrameLength = 300;
    WriteFilterFile(Folder.File("beta.xml"), file);
    Open();
    Show({"beta.xml", "Protocol", "Long"});
    auto* frame = Child<TFrameFilter>("FrameFilter1");
    // The ruler shows at most 257 of the 300, so what is on the page is not the filter's real
    // length.
    EXPECT_EQ(frame->GetVisibleLength(), 257);
    Show({"alpha.xml"});
    // Leaving the page stores it, but with the ruler untouched the 300 must stay and not become
    // 257.
    EXPECT_EQ(Form->Collection().GetFile(1)->GetSet(0)->GetFilter(0)->FrameLength, 300);
    EXPECT_FALSE(Form->Collection().IsModified());

    Show({"beta.xml", "Protocol", "Long"});
    QTest::mouseClick(Form->findChild<QWidget*>("Button4"), Qt::LeftButton); // -5
    Show({"alpha.xml"});
    // The button counts from the length shown: 257 - 5 = 252, and not 300 - 5 = 295.
    EXPECT_EQ(Form->Collection().GetFile(1)->GetSet(0)->GetFilter(0)->FrameLength, 252);
}

} // namespace
