// Version 1.0 files opened from the main window: systems, networks and modems, as containers or
// as plain INI text.
#include "FormSetupMain.h"
#include "Latin1.h"
#include "MModem.h"
#include "MNetwork.h"
#include "MObjectID.h"
#include "MSystem.h"
#include "ModalResult.h"
#include "ProgressForm.h"
#include "support/RalmoFixture.h"
#include "VrsFile.h"

#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>

namespace {

using CallKind = ScriptedUserInteraction::CallKind;

// Entries of the Networks and Modems lists stand in quotes; Master and the section names take the
// bare ID.
std::string Quoted(const std::string& id)
{
    return "\"" + id + "\"";
}

class Version1ImportTest : public RalmoTest {
protected:
    // A system of one network with a master and a second modem, in the version 1.0 form.
    static std::string SystemText()
    {
        // The IDs are made new on every call and tie the sections together: the system lists the
        // network's ID, the section of that name lists the modems' IDs, and each of those has a
        // section of its own. Key 1.398 carries the modem's address, so Head gets 1 and Tail 2.
        const std::string network = MakeObjectID(otNetwork);
        const std::string head = MakeObjectID(otModem);
        const std::string tail = MakeObjectID(otModem);
        return "[SYSTEM]Name=Old plant\r\nNetworks=" + Quoted(network) + "\r\n[" + network +
               "]\r\nNetID=Hills\r\nModems=" + Quoted(head) + "," + Quoted(tail) + "\r\nMaster=" + head + "\r\n[" +
               head + "]\r\nName=Head\r\nRole=Master Station\r\nParameters=1.398\r\n1.398=1\r\n[" + tail +
               "]\r\nName=Tail\r\nParameters=1.398\r\n1.398=2\r\n";
    }
};

TEST_F(Version1ImportTest, ASystemFileReplacesAnEmptySystemAndReportsWhatIsLeftToDo)
{
    TTempFolder folder;
    folder.WriteFile("old.vrs", VrsBytes(SystemText(), "Devevedo"));
    // The report waits for Ok: pressed as soon as it can be.
    std::string details;
    // OpenFile does not return until the report is closed, so the timer has to be running before
    // the call; its ticks arrive while the report waits.
    QTimer okWhenReady;
    QObject::connect(&okWhenReady, &QTimer::timeout, [&details, &okWhenReady] {
        if (!ProgressForm->OkButton()->isEnabled())
            return;
        // The text is taken before the click closes the report, and the timer stops so that it
        // presses once.
        details = ToStdString(ProgressForm->Details()->toPlainText());
        okWhenReady.stop();
        QTest::mouseClick(ProgressForm->OkButton(), Qt::LeftButton);
    });
    okWhenReady.start(5);
    Main().OpenFile(folder.File("old.vrs"));
    // An empty system has nothing to discard, so no question is asked.
    EXPECT_TRUE(CallsOf(CallKind::AskOkCancel).empty());
    // The memo shows the text's line breaks as its own.
    EXPECT_EQ(details, "You have imported an older system file. \nTo complete the import You need to go through "
                       "the To do-list and then\nsave the system in the new .vrx file format.");
    EXPECT_EQ(System().GetName(), "Old plant");
    ASSERT_EQ(System().GetNetworkCount(), 1);
    TMNetwork* network = System().GetNetwork(0);
    EXPECT_EQ(network->GetModemCount(), 2);
    EXPECT_EQ(network->GetMaster()->GetName(), "Head");
    EXPECT_FALSE(ProgressForm->isVisible());
    EXPECT_EQ(Main().GetSelectedNetworkID(), network->GetID());
}

TEST_F(Version1ImportTest, ASystemFileAsksBeforeDiscardingNetworks)
{
    AddNetwork("Current", 1);
    TTempFolder folder;
    folder.WriteFile("old.vrs", VrsBytes(SystemText(), "Devevedo"));
    // The answer has to be queued before the call that asks. With no as the answer, the network
    // Current must survive and nothing is imported.
    hooks->QueueOkCancel(false);
    Main().OpenFile(folder.File("old.vrs"));
    EXPECT_TRUE(Said("The current system will be discarded, continue?"));
    ASSERT_EQ(System().GetNetworkCount(), 1);
    EXPECT_EQ(System().GetNetwork(0)->GetName(), "Current");
}

TEST_F(Version1ImportTest, NetworkAndModemFilesAddToTheSystem)
{
    TTempFolder folder;
    const std::string head = MakeObjectID(otModem);
    folder.WriteFile("west.vrn", "[NETWORK]\r\nNetID=West\r\nModems=" + Quoted(head) + "\r\nMaster=" + head + "\r\n[" +
                                     head + "]\r\nName=West head\r\nRole=Master Station\r\n");
    folder.WriteFile("solo.vrm", "[MODEM]\r\nName=Solo\r\nParameters=1.398\r\n1.398=7\r\n");
    folder.WriteFile("solo.vrd", "[MODEM]\r\nName=Definition\r\n");

    Main().OpenFile(folder.File("west.vrn"));
    // The same file again must add a second network and not replace the first; it gets an ID of
    // its own.
    Main().OpenFile(folder.File("west.vrn"));
    ASSERT_EQ(System().GetNetworkCount(), 2);
    EXPECT_EQ(System().GetNetwork(0)->GetName(), "West");
    EXPECT_NE(System().GetNetwork(0)->GetID(), System().GetNetwork(1)->GetID());

    // The first network is selected after each open: modems go into it.
    Main().OpenFile(folder.File("solo.vrm"));
    Main().OpenFile(folder.File("solo.vrd"));
    TMNetwork* west = System().GetNetwork(0);
    // West head is at index 0 from the network file, so the two modems follow at 1 and 2 in the
    // order they were opened; the .vrd file adds a modem just as the .vrm file does.
    ASSERT_EQ(west->GetModemCount(), 3);
    EXPECT_EQ(west->GetModem(1)->GetName(), "Solo");
    EXPECT_EQ(west->GetModem(1)->GetAddress(), 7);
    EXPECT_EQ(west->GetModem(2)->GetName(), "Definition");
}

TEST_F(Version1ImportTest, FilesWithoutTheirSectionAreRefusedByName)
{
    TTempFolder folder;
    struct Case {
        const char* file;
        const char* message;
    };
    const Case cases[] = {{"bad.vrm", "File is not a valid Tirax modem file"},
                          {"bad.vrd", "File is not a valid Tirax modem file"},
                          {"bad.vrn", "File is not a valid Tirax network file"},
                          {"bad.vrs", "File is not a valid Tirax system file"},
                          {"bad.xyz", "Unknown file type: xyz"}};
    hooks->QueueOkCancel(true); // the system file asks before it discards the networks made so far
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        // The five files have the same text, so the extension alone decides which message appears;
        // an unknown extension is named without its dot, as in xyz.
        folder.WriteFile(c.file, "[OTHER]\r\nName=x\r\n");
        Main().OpenFile(folder.File(c.file));
        EXPECT_TRUE(Said(c.message));
    }
}

} // namespace
