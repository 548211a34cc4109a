// Saving and opening system, network and modem files from the main window, and closing it.
#include "FileSizeLimit.h"
#include "FormSetupMain.h"
#include "FrameInfoNetworkView.h"
#include "FrameTreeSystemView.h"
#include "KyvTools.h"
#include "Latin1.h"
#include "MFileContainer.h"
#include "MModem.h"
#include "MNetwork.h"
#include "MNetworkTopology.h"
#include "MSystem.h"
#include "ModalResult.h"
#include "ProgressForm.h"
#include "XMLFile.h"
#include "support/RalmoFixture.h"

#include <QAction>
#include <QLabel>
#include <QTabWidget>
#include <QTreeWidget>

#include <sys/stat.h>
#include <unistd.h>

namespace {

using CallKind = ScriptedUserInteraction::CallKind;

// The tests share one pattern: queue the answers in hooks before running the action that will ask
// for them, then check the calls that hooks recorded and the state of System(). The recorded calls
// add up over a test, so several checks compare a count with an earlier one instead of expecting
// zero.
class SystemFilesTest : public RalmoTest {
protected:
    // A system of one network "North" with modems, saved under that name.
    std::string SavedSystem(const std::string& path, int modems = 2)
    {
        AddNetwork("North", modems);
        // EXPECT and not ASSERT, because gtest's ASSERT macros need a function that returns void.
        // The text returned is what the file really holds, so callers can compare it byte for byte
        // later.
        EXPECT_TRUE(Main().SaveSystemAs(&System(), path));
        return ReadTextFile(path);
    }
    void SelectFirst(const std::string& frameName)
    {
        // Both refreshes are needed before selecting: after one, a newly added network has its own
        // node but not yet those of its modems.
        Main().MTreeSystemView1->Refresh();
        Main().MTreeSystemView1->Refresh();
        // Needs at least one network in the system, since the first one is dereferenced without a
        // check.
        Main().SelectSubject(System().GetNetwork(0)->GetID(), frameName);
    }
};

TEST_F(SystemFilesTest, SaveOnANewSystemOffersTheWorkingFolderAndAppendsTheExtension)
{
    AddNetwork("North", 1);
    TTempFolder folder;
    // The name is queued without an extension; the save has to turn "mine" into "mine.vrx", which
    // the checks below look for on disk and in the system.
    hooks->QueueFile(folder.File("mine"));
    // An empty path makes the save ask for a name; a path that is given, as in SavedSystem, is
    // used directly.
    EXPECT_TRUE(Main().SaveSystemAs(&System(), ""));
    const auto choices = CallsOf(CallKind::ChooseFile);
    ASSERT_EQ(choices.size(), 1u);
    EXPECT_EQ(choices[0].fileChoice.fileName, GetProgramDir() + "Unnamed system.vrx");
    EXPECT_EQ(choices[0].fileChoice.filter, "Tirax XML File (*.vrx)|*.vrx");
    EXPECT_EQ(choices[0].fileChoice.filterIndex, 1);
    EXPECT_TRUE(CallsOf(CallKind::AskOkCancel).empty()); // nothing to overwrite
    EXPECT_EQ(System().GetFileName(), folder.File("mine.vrx"));
    EXPECT_TRUE(IsVarovuzaContainer(folder.File("mine.vrx")));
    EXPECT_FALSE(System().IsModified());
    EXPECT_EQ(FolderListing(folder.Path()), "mine.vrx");
    // Right after a save; the update rules run when the program is idle, here at once.
    Main().ActionList1->UpdateAll();
    EXPECT_FALSE(Main().ActionList1->Find("FileSaveSystem")->isEnabled());

    // The same name again: asked, and Cancel keeps the file.
    const std::string before = folder.ReadFile("mine.vrx");
    // The new name makes the content differ from the file on disk, so a write that happened
    // despite Cancel would show in the comparison below.
    System().SetName("Renamed");
    hooks->QueueFile(folder.File("mine"));
    hooks->QueueOkCancel(false);
    EXPECT_FALSE(Main().SaveSystemAs(&System(), ""));
    // The question names "mine.vrx" although "mine" was chosen, so the extension is added before
    // the check for an existing file. Were it added after, an existing file could be replaced
    // without a question.
    EXPECT_EQ(CallsOf(CallKind::AskOkCancel).at(0).text, "Really overwrite " + folder.File("mine.vrx") + "?");
    EXPECT_TRUE(Said("System was not saved"));
    // Compared inside EXPECT_TRUE so that a failure does not print the whole content of both
    // files, as EXPECT_EQ would.
    EXPECT_TRUE(folder.ReadFile("mine.vrx") == before);

    // Save System on a system with its file: no dialog.
    hooks->QueueOkCancel(true);
    const size_t dialogs = CallsOf(CallKind::ChooseFile).size();
    Main().ActionList1->Execute("FileSaveSystem");
    EXPECT_EQ(CallsOf(CallKind::ChooseFile).size(), dialogs);
    // The content must differ now, because the name "Renamed" has finally been written.
    EXPECT_FALSE(folder.ReadFile("mine.vrx") == before);
}

TEST_F(SystemFilesTest, AFailedSaveKeepsTheOldFileByteForByte)
{
    TTempFolder folder;
    const std::string path = folder.File("system.vrx");
    const std::string before = SavedSystem(path, 1);
    // Many more modems: the new file outgrows the limit that the old one fits in.
    for (int i = 0; i < 200; ++i)
        System().GetNetwork(0)->NewModem(true)->SetName("Modem number " + std::to_string(i));
    {
        // The limit is the exact size of the old file, which holds one modem, while the new one
        // has 201 to write. The block ends the limit object's life before the checks below run.
        TFileSizeLimit full(before.size());
        EXPECT_FALSE(Main().SaveSystemAs(&System(), path));
    }
    EXPECT_TRUE(Said("System was not saved"));
    EXPECT_TRUE(ReadTextFile(path) == before);
    // The old file must be alone in the folder: a partly written or temporary file left behind by
    // the failed save would show up in this listing.
    EXPECT_EQ(FolderListing(folder.Path()), "system.vrx");
    // The changes are not on disk, so the system must still count as modified; otherwise it could
    // be closed without a question and they would be lost.
    EXPECT_TRUE(System().IsModified());
}

TEST_F(SystemFilesTest, AReadOnlyFolderIsFoundBeforeAnythingIsWritten)
{
    if (geteuid() == 0)
        GTEST_SKIP() << "a read-only folder does not stop root";
    TTempFolder folder;
    const std::string path = folder.File("system.vrx");
    const std::string before = SavedSystem(path, 1);
    System().SetName("Changed");
    // Mode 0555 takes away the right to create files in the folder, while system.vrx keeps its own
    // permissions. A check of the file alone would therefore not notice the problem.
    chmod(folder.Path().c_str(), 0555);
    hooks->QueueFile(path);
    // OK is queued for the overwrite question, so that a refused save can come from the folder and
    // not from the answer.
    hooks->QueueOkCancel(true);
    EXPECT_FALSE(Main().SaveSystemAs(&System(), ""));
    // Write permission comes back before the remaining checks, since the temporary folder cannot
    // be emptied without it. The check above is an EXPECT, which does not return early and so
    // cannot skip this line.
    chmod(folder.Path().c_str(), 0755);
    EXPECT_TRUE(Said(" Can't write to file:\r\n " + path));
    EXPECT_TRUE(ReadTextFile(path) == before);
}

TEST_F(SystemFilesTest, DisableProtectorSavesPlainXmlThatOpensAgain)
{
    CreateForms("brostelquin");
    // Must be set before SavedSystem, because the form of the file is decided when it is written.
    Main().HelpDisableProtector->setChecked(true);
    TTempFolder folder;
    const std::string text = SavedSystem(folder.File("plain.vrx"), 3);
    // Position 0 means that the very first byte is "<", with no header before it. On failure only
    // the first 40 characters are printed.
    EXPECT_EQ(text.find("<"), 0u) << text.substr(0, 40);
    EXPECT_FALSE(IsVarovuzaContainer(folder.File("plain.vrx")));

    Main().ActionList1->Execute("FileNewSystem");
    // Proves that the system is empty, so that the network found after opening can have come only
    // from the file.
    ASSERT_EQ(System().GetNetworkCount(), 0);
    Main().OpenFile(folder.File("plain.vrx"));
    ASSERT_EQ(System().GetNetworkCount(), 1);
    EXPECT_EQ(System().GetNetwork(0)->GetName(), "North");
    EXPECT_EQ(System().GetNetwork(0)->GetModemCount(), 3);
    EXPECT_EQ(System().GetFileName(), folder.File("plain.vrx"));
}

TEST_F(SystemFilesTest, ANetworkSavedAsVrnOpensAgainByItsContent)
{
    TMNetwork& north = AddNetwork("North", 2);
    SelectFirst("");
    TTempFolder folder;
    hooks->QueueFile(folder.File("north.vrn"));
    Main().ActionList1->Execute("FileSaveNetwork");
    // The proposed name is built from the network's NetID, not from its name "North".
    EXPECT_EQ(CallsOf(CallKind::ChooseFile).at(0).fileChoice.fileName, GetProgramDir() + north.GetNetID() + ".vrn");
    EXPECT_TRUE(IsVarovuzaContainer(folder.File("north.vrn")));

    // Answers the question about unsaved changes: the network went into a file of its own, but the
    // system around it has not been saved.
    hooks->QueueYesNoCancel(mrNo);
    Main().ActionList1->Execute("FileNewSystem");
    ASSERT_EQ(System().GetNetworkCount(), 0);
    hooks->QueueYesNo(true);
    Main().OpenFile(folder.File("north.vrn"));
    ASSERT_EQ(System().GetNetworkCount(), 1);
    EXPECT_EQ(System().GetNetwork(0)->GetName(), "North");
    EXPECT_EQ(System().GetNetwork(0)->GetModemCount(), 2);
    EXPECT_TRUE(Said("The file contains a Network. \r\nDo you wish to import it into the current system?"));

    // No imports nothing; Yes again adds a copy under an ID of its own.
    hooks->QueueYesNo(false);
    Main().OpenFile(folder.File("north.vrn"));
    EXPECT_EQ(System().GetNetworkCount(), 1);
    hooks->QueueYesNo(true);
    Main().OpenFile(folder.File("north.vrn"));
    ASSERT_EQ(System().GetNetworkCount(), 2);
    // Both networks come from the same file, yet the second must get a new ID. SelectSubject finds
    // things by ID, so a shared one would make the two ambiguous.
    EXPECT_NE(System().GetNetwork(0)->GetID(), System().GetNetwork(1)->GetID());
}

TEST_F(SystemFilesTest, AModemFileWithoutASelectedNetworkMakesANetworkWithTheModemAsMaster)
{
    TMNetwork& north = AddNetwork("North", 2);
    SelectFirst(""); // a new network's modem nodes come with the second refresh
    // Index 1 is the second modem, "M2", whose name becomes the proposed file name below.
    Main().SelectSubject(north.GetModem(1)->GetID(), "");
    TTempFolder folder;
    hooks->QueueFile(folder.File("m2.vrm"));
    Main().ActionList1->Execute("FileSaveModem");
    EXPECT_EQ(CallsOf(CallKind::ChooseFile).at(0).fileChoice.fileName, GetProgramDir() + "M2.vrm");

    hooks->QueueYesNoCancel(mrNo);
    Main().ActionList1->Execute("FileNewSystem");
    Main().ActionList1->Execute("FileSaveModem"); // no modem: nothing
    // The one call is from the first save; a dialog opened for the empty system would make it two.
    EXPECT_EQ(CallsOf(CallKind::ChooseFile).size(), 1u);

    Main().OpenFile(folder.File("m2.vrm"));
    EXPECT_TRUE(Said("A new network will be created and the modem will be imported into it"));
    ASSERT_EQ(System().GetNetworkCount(), 1);
    TMNetwork* network = System().GetNetwork(0);
    ASSERT_EQ(network->GetModemCount(), 1);
    EXPECT_EQ(network->GetModem(0)->GetName(), "M2");
    // Compares pointers: the master has to be the imported modem itself, not another one with the
    // same name.
    EXPECT_EQ(network->GetMaster(), network->GetModem(0));
}

TEST_F(SystemFilesTest, OpenShowsTheFileDialogFirstAndCancellingChangesNothing)
{
    AddNetwork("North", 1);
    // With unsaved changes a question about saving is due at some point. The single recorded call
    // shows that it does not come before the file dialog, so cancelling there costs the user no
    // further answer.
    System().SetModified(true);
    // No file is queued, which the scripted dialog treats as cancelled.
    Main().ActionList1->Execute("FileOpen");
    EXPECT_EQ(hooks->Calls().size(), 1u);
    EXPECT_EQ(hooks->Calls()[0].kind, CallKind::ChooseFile);
    EXPECT_EQ(hooks->Calls()[0].fileChoice.filterIndex, 2);
    EXPECT_EQ(hooks->Calls()[0].fileChoice.folder, GetProgramDir());
    EXPECT_EQ(System().GetNetworkCount(), 1);
    EXPECT_TRUE(System().IsModified());
}

TEST_F(SystemFilesTest, TheSampleSystemOpensToTheTreeAndItsFirstNetwork)
{
    Main().resize(886, 826);
    Main().show();
    hooks->QueueFile(SamplePath("sample-system.vrx"));
    Main().ActionList1->Execute("FileOpen");
    EXPECT_EQ(System().GetName(), "Waterworks");
    ASSERT_EQ(System().GetNetworkCount(), 2);
    QTreeWidget& tree = *Main().MTreeSystemView1->TreeView1;
    // One node for "Monitoring" plus one for each of the two networks, so network 0 is at tree
    // index 1.
    ASSERT_EQ(tree.topLevelItemCount(), 3);
    EXPECT_EQ(ToStdString(tree.topLevelItem(0)->text(0)), "Monitoring");
    EXPECT_EQ(tree.currentItem(), tree.topLevelItem(1));
    EXPECT_EQ(Main().GetSelectedNetworkID(), System().GetNetwork(0)->GetID());
    EXPECT_EQ(Main().PageControlFrames->currentIndex(), 1); // network info
    EXPECT_EQ(ToStdString(Main().StatusBarPanel0->text()), SamplePath("sample-system.vrx"));
    // rfind with position 0 tests whether the title starts with this text; what follows it is left
    // open.
    EXPECT_EQ(ToStdString(Main().windowTitle()).rfind("sample-system.vrx - TIRAX KYV PC Setup ", 0), 0u);
    EXPECT_FALSE(System().IsModified());
    // The network check runs once the file is in: the to-do lists are there.
    EXPECT_TRUE(QTest::qWaitFor([this] { return System().GetNetwork(0)->GetTopology()->TodoList.Count() + System().GetNetwork(1)->GetTopology()->TodoList.Count() > 0; }, 5000));
    tree.expandAll();
    SaveWidgetPicture(&Main(), "ralmo-main-window");
}

TEST_F(SystemFilesTest, TheLastSystemLoadsAtTheFirstShowAndAMissingOneSilently)
{
    struct Case {
        const char* name;
        std::string file;
        int networks;
    };
    TTempFolder folder;
    const Case cases[] = {{"the sample", SamplePath("sample-system.vrx"), 2},
                          {"a deleted file", folder.File("deleted.vrx"), 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The settings are written before this round's forms are made, so that the new window
        // starts with them. The second round names a file that was not created.
        WriteTextFile(config->TiraxFolder() + "/VarovUZA/1.0.ini",
                      "[Preferences]\nAutoloadSystemFile=1\nSystemFilename=" + c.file + "\n");
        CreateForms("");
        // A fresh object for each round starts with no recorded calls, so the check for silence
        // below cannot be upset by the round before.
        hooks = std::make_shared<ScriptedUserInteraction>();
        ScopedUserInteraction scope(hooks);
        Main().show();
        EXPECT_EQ(System().GetNetworkCount(), c.networks);
        EXPECT_TRUE(hooks->Calls().empty());
        EXPECT_EQ(Main().PageControlFrames->currentIndex(), c.networks > 0 ? 1 : 0);
    }
}

TEST_F(SystemFilesTest, FilesAreRecognisedByContentElseByExtension)
{
    TTempFolder folder;
    SavedSystem(folder.File("system.vrx"));
    // A container under a name in capitals is still a system file.
    WriteTextFile(folder.File("COPY.VRX"), ReadTextFile(folder.File("system.vrx")));
    hooks->QueueYesNoCancel(mrNo);
    Main().ActionList1->Execute("FileNewSystem");
    Main().OpenFile(folder.File("COPY.VRX"));
    EXPECT_EQ(System().GetNetworkCount(), 1);

    // The content is neither a container nor XML, so the extension decides, and the message gives
    // it without its dot.
    folder.WriteFile("notes.txt", "hello");
    Main().OpenFile(folder.File("notes.txt"));
    EXPECT_TRUE(Said("Unknown file type: txt"));
}

// Hooks that also note, at every message and question, whether the progress window or its busy
// cursor still shows behind it.
class ProgressWatchingHooks : public ScriptedUserInteraction {
public:
    void ShowMessage(MessageKind kind, const std::string& text) override
    {
        // Noted before the base class is called, so that the state is the one at the moment the
        // message appears.
        Note();
        ScriptedUserInteraction::ShowMessage(kind, text);
    }
    bool AskYesNo(MessageKind kind, const std::string& text) override
    {
        Note();
        return ScriptedUserInteraction::AskYesNo(kind, text);
    }
    bool AskOkCancel(MessageKind kind, const std::string& text) override
    {
        Note();
        return ScriptedUserInteraction::AskOkCancel(kind, text);
    }
    // One entry for each ShowMessage, AskYesNo and AskOkCancel, true if progress still showed. The
    // file dialog and the Yes/No/Cancel question are not noted, so the entries do not line up with
    // Calls().
    std::vector<bool> ProgressBehind;

private:
    void Note() { ProgressBehind.push_back(ProgressForm->isVisible() || ProgressForm->IsBusy()); }
};

// A file that cannot be read leaves the open system as it was, in the model and on every page,
// whatever was answered to saving it first; Save then writes that system.
TEST_F(SystemFilesTest, AFileThatCannotBeReadLeavesTheOpenSystemAsItWas)
{
    TTempFolder folder;
    // Well-formed XML with a word where the reader wants a number. The kind of file can still be
    // recognised, and the failure comes later, while the modem is being read.
    const std::string brokenModem = "<Modem>\n<Terminals>\n<Terminal>twelve</Terminal>\n</Terminals>\n</Modem>\n";
    folder.WriteFile("garbage.vrx", "no system file at all");
    // The name "Broken" stands before the faulty modem, so a reader that filled the open system
    // directly would already have changed its name when it failed.
    folder.WriteFile("broken.vrx", "<System>\n<Name>Broken</Name>\n<Network>\n" + brokenModem + "</Network>\n</System>\n");
    folder.WriteFile("network.vrx", "<Network>\n<Name>Broken</Name>\n" + brokenModem + "</Network>\n");
    folder.WriteFile("modem.vrx", brokenModem);
    folder.WriteFile("old.vrs", "no version 1.0 system file either");
    folder.WriteFile("old.vrn", "[NETWORK]\r\nNetID=Old\r\nModems=MODEM\r\n[MODEM]\r\nTerminals=twelve\r\n");
    const struct {
        const char* name;
        const char* file;
        // mrYes saves the system before the open is tried, so it ends up unmodified; mrNo leaves
        // its changes pending. The later checks on IsModified and the Save action follow from
        // this.
        int answer; // to saving the changes first
        std::vector<bool> yesNo; // the questions of the file's kind
    } cases[] = {
        {"no system file, No", "garbage.vrx", mrNo, {}},
        {"a system file that fails its reader, No", "broken.vrx", mrNo, {}},
        {"a system file that fails its reader, Yes", "broken.vrx", mrYes, {}},
        {"a network file that fails its reader, No", "network.vrx", mrNo, {true}},
        {"a modem file that fails its reader, No", "modem.vrx", mrNo, {}},
        {"no version 1.0 system file, No", "old.vrs", mrNo, {}},
        {"a version 1.0 network file that fails its reader, No", "old.vrn", mrNo, {}},
    };
    const std::string plant = folder.File("plant.vrx");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CreateForms("");
        // Two pointers to one object: hooks has the base type that the fixture uses, while
        // watching gives access to ProgressBehind.
        auto watching = std::make_shared<ProgressWatchingHooks>();
        hooks = watching;
        ScopedUserInteraction scope(hooks);
        Main().resize(886, 826);
        Main().show();
        TMNetwork& north = AddNetwork("North", 2);
        ASSERT_TRUE(Main().SaveSystemAs(&System(), plant));
        // Changed after the save, so the system has both a file and unsaved changes, and a reload
        // from plant.vrx could not pass for the system left untouched.
        System().SetName("Plant");
        north.GetModem(1)->SetName("Edited");
        SelectFirst("");
        ASSERT_TRUE(System().IsModified());

        hooks->QueueFile(folder.File(c.file));
        hooks->QueueYesNoCancel(c.answer);
        for (bool answer : c.yesNo)
            hooks->QueueYesNo(answer);
        RunAction("FileOpen");

        EXPECT_FALSE(CallsOf(CallKind::ShowMessage).empty()) << "the failure is told";
        // Compares with a list of the same length holding only false. The check before it makes
        // sure that at least one message was shown, so the list is not trivially empty.
        EXPECT_EQ(watching->ProgressBehind, std::vector<bool>(watching->ProgressBehind.size(), false))
            << "no message over the progress window";
        // The model: the same system, with its name, file and changes.
        ASSERT_EQ(System().GetNetworkCount(), 1);
        // Compares addresses: the very same network object must have survived, not an equal copy.
        // The checks through north below depend on that.
        EXPECT_EQ(System().GetNetwork(0), &north);
        EXPECT_EQ(north.GetModemCount(), 2);
        EXPECT_EQ(north.GetModem(1)->GetName(), "Edited");
        EXPECT_EQ(System().GetName(), "Plant");
        EXPECT_EQ(System().GetFileName(), plant);
        EXPECT_EQ(System().IsModified(), c.answer == mrNo);
        // Every page shows it.
        QTreeWidget& tree = *Main().MTreeSystemView1->TreeView1;
        // Carries out a postponed refresh now, so that the tree is checked in its final state
        // without waiting for the event loop.
        Main().MTreeSystemView1->RefreshIfPending();
        ASSERT_EQ(tree.topLevelItemCount(), 2);
        EXPECT_NE(ToStdString(tree.topLevelItem(1)->text(0)).find("North"), std::string::npos);
        EXPECT_EQ(Main().GetSelectedNetworkID(), north.GetID());
        EXPECT_EQ(ToStdString(Main().MInfoNetworkView1->LabelModemCount->text()), "2");
        EXPECT_EQ(ToStdString(Main().MInfoNetworkView1->LabelNetID->text()), north.GetNetID());
        EXPECT_EQ(ToStdString(Main().StatusBarPanel0->text()), plant);
        EXPECT_EQ(ToStdString(Main().windowTitle()).rfind("plant.vrx - ", 0), 0u);
        Main().ActionList1->UpdateAll(); // as when the program is idle
        EXPECT_EQ(Main().ActionList1->Find("FileSaveSystem")->isEnabled(), c.answer == mrNo);
        // Compares addresses to pick the second case, which works only because the loop takes the
        // cases by reference.
        if (&c == &cases[1])
            SaveWidgetPicture(&Main(), "ralmo-main-window-after-a-failed-open");

        // Save writes the system that stayed, without asking for a name.
        const size_t dialogs = CallsOf(CallKind::ChooseFile).size();
        RunAction("FileSaveSystem");
        EXPECT_EQ(CallsOf(CallKind::ChooseFile).size(), dialogs);
        EXPECT_FALSE(System().IsModified());
        // No answer is queued, as the system has just been saved. From here on north must not be
        // used, so the checks below fetch the network again from System().
        RunAction("FileNewSystem");
        Main().OpenFile(plant);
        EXPECT_EQ(System().GetName(), "Plant");
        ASSERT_EQ(System().GetNetworkCount(), 1);
        ASSERT_EQ(System().GetNetwork(0)->GetModemCount(), 2);
        // "Edited" was set after the first save, so finding it here proves that the later save
        // reached the disk.
        EXPECT_EQ(System().GetNetwork(0)->GetModem(1)->GetName(), "Edited");
    }
}

// A file that can be read still takes the place of the system that "No" let go.
TEST_F(SystemFilesTest, AfterNoAFileThatCanBeReadReplacesTheSystem)
{
    TTempFolder folder;
    AddNetwork("South", 3);
    System().SetName("Harbour");
    ASSERT_TRUE(Main().SaveSystemAs(&System(), folder.File("harbour.vrx")));
    // Builds a plain XML file around one network. It gets the .vrx extension like a system file,
    // so its top node is what tells the kinds apart.
    TXMLFile network;
    System().GetNetwork(0)->SaveToXML(network.AddNode("Network"));
    folder.WriteFile("south.vrx", network.strGetAsText());
    TXMLFile modem;
    System().GetNetwork(0)->GetModem(1)->SaveToXML(modem.AddNode("Modem"));
    folder.WriteFile("m2.vrx", modem.strGetAsText());
    const struct {
        const char* file;
        std::vector<bool> yesNo;
        // A system file brings its own name. A network or modem file goes into a new system, which
        // has the default name and not "Plant".
        std::string name;   // of the system afterwards
        int modems;         // of its only network
    } cases[] = {
        {"harbour.vrx", {}, "Harbour", 3},
        {"south.vrx", {true}, "Unnamed system", 3},
        {"m2.vrx", {}, "Unnamed system", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        CreateForms("");
        hooks = std::make_shared<ScriptedUserInteraction>();
        ScopedUserInteraction scope(hooks);
        Main().show();
        // Two modems match none of the expected counts (3, 3 and 1), so a system that wrongly
        // stayed cannot pass.
        AddNetwork("North", 2);
        System().SetName("Plant");
        SelectFirst("");
        hooks->QueueFile(folder.File(c.file));
        hooks->QueueYesNoCancel(mrNo);
        for (bool answer : c.yesNo)
            hooks->QueueYesNo(answer);
        RunAction("FileOpen");
        EXPECT_EQ(System().GetName(), c.name);
        ASSERT_EQ(System().GetNetworkCount(), 1);
        EXPECT_EQ(System().GetNetwork(0)->GetModemCount(), c.modems);
        EXPECT_NE(System().GetNetwork(0)->GetName(), "North");
    }
}

TEST_F(SystemFilesTest, TheFourAnswersWhenClosing)
{
    TTempFolder folder;
    struct Case {
        const char* name;
        bool modified;
        // In the unmodified case this is mrCancel on purpose: if the question were asked after
        // all, the window would stay open and the check on close() would fail.
        int answer;
        // The folder "missing" is not created, so saving there fails and the window has to stay.
        std::string fileName; // the system's file name, where a Yes saves
        bool closes;
    };
    const Case cases[] = {
        {"not modified: nothing asked", false, mrCancel, "", true},
        {"Cancel keeps the window", true, mrCancel, "", false},
        {"Yes with a failed save keeps the window", true, mrYes, folder.File("missing/system.vrx"), false},
        {"Yes with a save closes", true, mrYes, folder.File("system.vrx"), true},
        {"No closes without saving", true, mrNo, folder.File("unsaved.vrx"), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CreateForms("");
        hooks = std::make_shared<ScriptedUserInteraction>();
        ScopedUserInteraction scope(hooks);
        Main().show();
        AddNetwork("North", 1);
        System().SetFileName(c.fileName);
        System().MarkSaved();
        // Set last, after adding the network and marking it saved, so that the case alone decides
        // whether the system counts as modified.
        System().SetModified(c.modified);
        hooks->QueueYesNoCancel(c.answer);
        // QWidget::close() returns false when the window refuses the close event, which is how a
        // Cancel or a failed save shows here.
        EXPECT_EQ(Main().close(), c.closes);
        EXPECT_EQ(CallsOf(CallKind::AskYesNoCancel).size(), c.modified ? 1u : 0u);
        if (c.modified) {
            EXPECT_EQ(CallsOf(CallKind::AskYesNoCancel)[0].text,
                      "The system Unnamed system has been changed. \r\n Do you wish to save it before exiting?");
        }
    }
    // Covers all rounds at once: only the Yes with a usable path wrote a file, and the absence of
    // unsaved.vrx shows that No saved nothing.
    EXPECT_EQ(FolderListing(folder.Path()), "system.vrx");
}

} // namespace
