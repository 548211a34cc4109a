// Opening damaged system files: each fault is told with the file's name and line, what could be
// read of a damaged file loads modified and its first save asks before replacing the file, and a
// file that cannot be read or whose system raises leaves no part of it under its name.
#include "Compressor.h"
#include "FormSetupMain.h"
#include "KyvTools.h"
#include "MFileContainer.h"
#include "MNetwork.h"
#include "MSystem.h"
#include "ModalResult.h"
#include "Protector.h"
#include "QtUserInteraction.h"
#include "TiraxBase.h"
#include "XMLFile.h"
#include "support/RalmoFixture.h"

#include <QMessageBox>
#include <QPushButton>

#include <algorithm>
#include <functional>

namespace {

using CallKind = ScriptedUserInteraction::CallKind;
using MessageKind = UserInteraction::MessageKind;

// The line an editor shows for that position of a text written with CR LF.
std::string LineOf(const std::string& text, size_t position)
{
    return std::to_string(1 + std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(position), '\n'));
}

// The text with its first `from` after `after` replaced by `to`.
std::string Replaced(std::string text, const std::string& from, const std::string& to, size_t after = 0)
{
    // The search starts at `after`, and one occurrence at most is replaced, so removing an end
    // line that both networks have touches the first network alone.
    const size_t at = text.find(from, after);
    // A text without `from` fails the test here and is returned unchanged, because replace() at
    // npos would throw and hide which string was not found.
    EXPECT_NE(at, std::string::npos) << from;
    return at == std::string::npos ? text : text.replace(at, from.size(), to);
}

// The damaged texts are cut and edited from one written system, so the expected line numbers are
// computed from the same text and need no change when the written form gains a line.
class DamagedFilesTest : public RalmoTest {
protected:
    // The smallest system that shows every fault: two networks of two modems, as written.
    std::string SystemText()
    {
        // The networks are added to the system now open and stay there after the text is taken. A
        // test that opens a file next starts with two unsaved networks.
        AddNetwork("North", 2);
        AddNetwork("South", 2);
        TXMLFile document;
        System().SaveToXML(document);
        return document.GetText();
    }
    // The last message shown, of any kind, with its kind.
    std::pair<MessageKind, std::string> LastMessage() const
    {
        const auto shown = CallsOf(CallKind::ShowMessage);
        // Without a message the text is empty, which fails the caller's check, since none of its
        // cases expects an empty start.
        if (shown.empty())
            return {MessageKind::Information, ""};
        return {shown.back().messageKind, shown.back().text};
    }
};

// Picks the set of checks made on the system after the damaged file was opened.
enum class Outcome {
    Partial,  // what could be read, modified, under the file's name, with a warning
    Unchanged // an error, and the system opened before stays as it was
};

// `write` runs inside the loop, just before its file is opened, so it may also queue an answer or
// change settings for that opening. An empty `ending` matches any message.
struct DamageCase {
    const char* name;
    std::string fileName;
    std::function<void(const std::string& path)> write;
    Outcome outcome;
    std::string message; // the start of the message
    std::string ending;  // and its end
};

// Runs a table of faults through the same steps: open a whole system, write the damaged file, open
// it, then check the last message and what the system holds. The whole system is there first so
// that a failed opening has something it could spoil.
TEST_F(DamagedFilesTest, EachFaultIsToldAndNoneLoadsInPartSilently)
{
    const std::string text = SystemText();
    TTempFolder folder;
    const std::string whole = folder.File("whole.vrx");
    WriteTextFile(whole, text);

    const size_t firstNetwork = text.find("<Network>");
    const size_t secondNetwork = text.find("<Network>", firstNetwork + 1);
    // The cut falls 40 characters from the start of the second start tag. The tag takes nine of
    // them, so the text ends inside that network, with the first one complete.
    const std::string cut = text.substr(0, secondNetwork + 40);
    // Position of the end tag that the next line damages. The replacement has the same length, so
    // this position and the line numbers of the original text hold for the flipped text too.
    const size_t sync = text.find("</SyncNeeded>");
    const std::string flipped = Replaced(text, "</SyncNeeded>", "<.SyncNeeded>");
    // With the first end line gone, the second network opens inside the first and takes the
    // remaining end line for itself. The fault therefore shows only at </System>, one line higher
    // than in the whole text, which is why its line is counted in `missingEnd`.
    const std::string missingEnd = Replaced(text, "\t</Network>\r\n", "");
    const std::string selfClosed = Replaced(text, "<RedundantNetID></RedundantNetID>", "<RedundantNetID/>");
    const size_t kyvid = text.find("<KYVID>");
    // Only the characters between the two tags change and no line is added, so the expected lines
    // can be counted in the whole text.
    const std::string badIdentifier =
        text.substr(0, kyvid) + "<KYVID>x.y" + text.substr(text.find("</KYVID>", kyvid));
    // The 11 is the length of <FilterSet>, which puts the position right after the tag.
    const size_t filterSet = text.find("<FilterSet>", firstNetwork) + 11;
    // The filter set is XML escaped inside the system's XML. Its tag here lacks the closing
    // bracket, but being escaped it leaves the outer document well formed, so the error has to
    // come from reading the filter set itself.
    const std::string brokenFilter =
        text.substr(0, filterSet) +
        TiraxBase::EncodeEscapedText("<PacketFilterSet name=\"x\"", TiraxBase::EscapeEveryByte, "") +
        text.substr(text.find("</FilterSet>", filterSet));
    const auto plain = [](const std::string& content) {
        return [content](const std::string& path) { WriteTextFile(path, content); };
    };
    // Writes a whole container first, then writes it again without its last `cutBytes` bytes; 0
    // keeps it whole. The text is held by reference and has to outlive the cases.
    const auto container = [&text](size_t cutBytes) {
        return [&text, cutBytes](const std::string& path) {
            TCompressor compressor;
            SaveVarovuzaContainer(path, compressor.CompressString(text));
            const std::string bytes = ReadTextFile(path);
            WriteTextFile(path, bytes.substr(0, bytes.size() - cutBytes));
        };
    };
    // A network and a modem file whose reader raises: imported into the system opened, they must
    // leave nothing of themselves there. Each answers the import question as it is written.
    const auto badElement = [&](const char* element, const std::string& body, bool intoSelected) {
        // Wraps the body in its own start and end tags, so the body must come without them, and it
        // must hold a <KYVID> to be spoiled.
        return [this, element, body, intoSelected](const std::string& path) {
            const size_t at = body.find("<KYVID>");
            WriteTextFile(path, "<" + std::string(element) + ">\r\n" + body.substr(0, at) + "<KYVID>x.y" +
                                    body.substr(body.find("</KYVID>", at)) + "</" + element + ">\r\n");
            // Queued while the file is written, thus after the loop has reset the system and right
            // before the opening that asks.
            hooks->QueueYesNo(intoSelected);
        };
    };
    // Here 11 is the nine characters of <Network> and the CR LF after it, so the body starts on
    // the next line. The next statement cuts off the end tag, which badElement adds again.
    const std::string networkBody = text.substr(firstNetwork + 11, secondNetwork - firstNetwork - 11);
    const std::string networkBodyEnd = networkBody.substr(0, networkBody.rfind("</Network>"));
    const size_t modem = text.find("<Modem>", firstNetwork);
    // Nine is the seven characters of <Modem> and its CR LF; the body ends just before </Modem>.
    const std::string modemBody = text.substr(modem + 9, text.find("</Modem>", modem) - modem - 9);
    const std::string damaged = ". Only part of it could be read.";
    const std::string P = folder.File("damaged.vrx");

    // Two faulty identifiers end differently: 1000000.1000000 is told as damage and the rest
    // loads, while x.y raises on 'x' and nothing is loaded. The raising one also wins in a file
    // that is cut as well, where the message must not speak of the cut.
    const DamageCase cases[] = {
        {"cut inside the second network", "damaged.vrx", plain(cut), Outcome::Partial,
         "The system file " + P + " is damaged at line " + LineOf(cut, cut.size()) + ": the text ends inside <Network> of line " +
             LineOf(text, secondNetwork),
         damaged},
        {"one flipped byte in an end line", "damaged.vrx", plain(flipped), Outcome::Partial,
         "The system file " + P + " is damaged at line " + LineOf(text, text.find("</Prototype>", sync)) +
             ": the end line </Prototype> does not match <SyncNeeded>",
         "> of line " + LineOf(text, sync) + damaged},
        {"a missing end line", "damaged.vrx", plain(missingEnd), Outcome::Partial,
         "The system file " + P + " is damaged at line " + LineOf(missingEnd, missingEnd.find("</System>")) +
             ": the end line </System> does not match <Network> of line " + LineOf(text, firstNetwork),
         damaged},
        {"an empty element written as <Name/>", "damaged.vrx", plain(selfClosed), Outcome::Partial,
         "The system file " + P + " is damaged at line " + LineOf(selfClosed, selfClosed.find("</Network>")) +
             ": the end line </Network> does not match <RedundantNetID> of line " +
             LineOf(selfClosed, selfClosed.find("<RedundantNetID/>")),
         damaged},
        {"an identifier that is no identifier, told as damage is", "damaged.vrx",
         plain(text.substr(0, kyvid) + "<KYVID>1000000.1000000" + text.substr(text.find("</KYVID>", kyvid))),
         Outcome::Partial,
         "The system file " + P + " is damaged at line " + LineOf(text, text.rfind("<Property>", kyvid)) +
             ": the property's <KYVID>1000000.1000000 is no identifier",
         damaged},
        {"a bad identifier", "damaged.vrx", plain(badIdentifier), Outcome::Unchanged,
         "The system file " + P + " could not be read at line " + LineOf(text, text.rfind("<Property>", kyvid)) +
             ": network \"North\": 'x' is not a valid integer value",
         "value"},
        {"a bad identifier in a cut file: the error alone", "damaged.vrx",
         plain(badIdentifier.substr(0, badIdentifier.find("<Network>", kyvid))), Outcome::Unchanged,
         "The system file " + P + " could not be read at line " + LineOf(text, text.rfind("<Property>", kyvid)) +
             ": network \"North\": 'x' is not a valid integer value",
         "value"},
        {"a broken filter set", "damaged.vrx", plain(brokenFilter), Outcome::Unchanged,
         "The system file " + P + " could not be read at line " + LineOf(text, firstNetwork) +
             ": network \"North\": its filter set: XML error: ",
         ""},
        {"a network file with a bad identifier, imported", "network.vrx", badElement("Network", networkBodyEnd, true),
         Outcome::Unchanged, "The network file " + folder.File("network.vrx") + " could not be read at line ", "value"},
        {"a modem file with a bad identifier, imported into a new network", "modem.vrx",
         badElement("Modem", modemBody, false), Outcome::Unchanged,
         "The modem file " + folder.File("modem.vrx") + " could not be read at line ", "value"},
        {"a modem file with a bad identifier, imported into the selected network", "modem.vrx",
         badElement("Modem", modemBody, true), Outcome::Unchanged,
         "The modem file " + folder.File("modem.vrx") + " could not be read at line ", "value"},
        {"a version 1.0 modem file with a terminal that is no number, imported into the selected network",
         "half.vrm", plain("[MODEM]\r\nName=Half\r\nTerminals=12,x\r\n"), Outcome::Unchanged,
         "The modem file " + folder.File("half.vrm") + " could not be read: ", ""},
        {"a cut container", "damaged.vrx", container(10), Outcome::Unchanged,
         "The file " + P + " cannot be read: its size does not match its container header",
         "(it was cut short or is no such file)."},
        {"a container whose checksum fails", "damaged.vrx",
         [&container](const std::string& path) {
             container(0)(path);
             std::string bytes = ReadTextFile(path);
             // Flips the lowest bit of one byte. The size stays the same, so the size check that
             // stops the cut container passes and the checksum is what fails.
             bytes[60] = static_cast<char>(bytes[60] ^ 1);
             WriteTextFile(path, bytes);
         },
         Outcome::Unchanged, "The file " + P + " cannot be read: its container checksum does not match (it is damaged).",
         ""},
        {"a container whose data neither inflate nor are XML", "damaged.vrx",
         [](const std::string& path) { SaveVarovuzaContainer(path, "\x78\x9C garbage"); }, Outcome::Unchanged,
         "The file " + P + " cannot be read: its compressed data do not decompress (it is damaged).", ""},
        {"a version 1.0 network written with other checksum constants", "old.vrn",
         [this](const std::string& path) {
             // The other constants are in force only while the file is saved. They are taken away
             // again before the file is opened, otherwise its checksum would match.
             config->WriteSuiteIni("[Keys]\nProtectorCrcInitial=0x1234\nProtectorCrcFinalXor=0x4321\n");
             TProtector protector;
             protector.Key = SystemFileProtectorKey();
             protector.FileID = "NETWORK";
             protector.UseFileID = true;
             protector.SaveToFile(path, "[NETWORK]\r\nName=Old\r\n");
             config->WriteSuiteIni("[Keys]\n");
         },
         Outcome::Unchanged,
         "The checksum of " + folder.File("old.vrn") +
             " does not match the container checksum constants (Suite.ini [Keys] ProtectorCrcInitial and "
             "ProtectorCrcFinalXor): it was written with other constants, or it is damaged.",
         ""},
    };
    for (const DamageCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Answers the question about unsaved changes with No, so that what the case before left
        // modified is dropped.
        hooks->QueueYesNoCancel(mrNo);
        RunAction("FileNewSystem");
        Main().OpenFile(whole);
        // The checks for an unchanged system mean something only if it starts with two networks
        // and unmodified, so a case that does not stops the test.
        ASSERT_EQ(System().GetNetworkCount(), 2);
        ASSERT_FALSE(System().IsModified());
        const std::string path = folder.File(c.fileName);
        c.write(path);
        Main().OpenFile(path);

        const auto [kind, message] = LastMessage();
        EXPECT_TRUE(message.starts_with(c.message)) << message << "\n" << c.message;
        EXPECT_TRUE(message.ends_with(c.ending)) << message;
        switch (c.outcome) {
        case Outcome::Partial:
            EXPECT_EQ(kind, MessageKind::Warning);
            // How much survives depends on where the damage lies, so only one network is demanded.
            EXPECT_GE(System().GetNetworkCount(), 1);
            EXPECT_TRUE(System().IsModified());
            EXPECT_EQ(System().GetFileName(), path);
            break;
        case Outcome::Unchanged:
            // An import that left something behind would show as a third network, or as a third
            // modem in the first network.
            EXPECT_EQ(System().GetNetworkCount(), 2);
            EXPECT_EQ(System().GetNetwork(0)->GetModemCount(), 2);
            EXPECT_FALSE(System().IsModified());
            EXPECT_EQ(System().GetFileName(), whole);
            break;
        }
        EXPECT_FALSE(Said("Unknown file type: vrx"));
    }
}

// A small file whose text inflates beyond the bound is refused with its name and the bound, and
// the system opened before stays.
TEST_F(DamagedFilesTest, TextBeyondTheBoundIsRefused)
{
    const std::string text = SystemText();
    TTempFolder folder;
    const std::string path = folder.File("system.vrx");
    TCompressor compressor;
    SaveVarovuzaContainer(path, compressor.CompressString(text));
    // One byte less than the text needs, the nearest bound that must refuse it.
    config->WriteSuiteIni("[Keys]\nSystemFileTextLimit=" + std::to_string(text.size() - 1) + "\n");
    Main().OpenFile(path);
    EXPECT_TRUE(Said("The file " + path + " is refused: its text inflates beyond the bound of " +
                     std::to_string(text.size() - 1) + " bytes."));
    // The refused file holds two networks as well, so the count alone cannot tell the systems
    // apart; the empty file name shows that the file was not loaded.
    EXPECT_EQ(System().GetNetworkCount(), 2);
    EXPECT_EQ(System().GetFileName(), "");

    // A bound equal to the text's size lets it through.
    config->WriteSuiteIni("[Keys]\nSystemFileTextLimit=" + std::to_string(text.size()) + "\n");
    // The two networks from SystemText are dropped first, so those counted below come from the
    // file.
    hooks->QueueYesNoCancel(mrNo);
    RunAction("FileNewSystem");
    Main().OpenFile(path);
    EXPECT_EQ(System().GetNetworkCount(), 2);
    EXPECT_EQ(System().GetFileName(), path);
}

// As a user meets it, with the program's own dialogs: the warning, then Save asks before it
// replaces the file; Cancel keeps the file, Save As writes elsewhere, OK replaces it once.
TEST_F(DamagedFilesTest, SavingOverADamagedFileAsksFirst)
{
    const std::string text = SystemText();
    TTempFolder folder;
    const std::string path = folder.File("damaged.vrx");
    const std::string damagedText = Replaced(text, "\t</Network>\r\n", "");
    WriteTextFile(path, damagedText);
    // The reset uses the scripted answers and so has to come before the real dialogs take their
    // place below.
    hooks->QueueYesNoCancel(mrNo);
    RunAction("FileNewSystem");
    Main().show();
    Main().resize(900, 600);

    ScopedUserInteraction dialogs(std::make_shared<QtUserInteraction>());
    ModalDriver driver;
    const auto pictureThen = [](const char* picture, ModalDriver::Action then) {
        return [picture, then](QWidget* window) {
            // The picture comes first because the action that follows clicks a button of the
            // window.
            SaveWidgetPicture(window, picture);
            then(window);
        };
    };
    // The answer is set before the file is opened, since OpenFile does not return until the modal
    // warning is closed.
    driver.Then(pictureThen("ralmo-damaged-file-warning", ModalDriver::ClickMessageButton(QMessageBox::Ok)));
    Main().OpenFile(path);
    // Seen() keeps growing through the test: one dialog here, three after the cancelled save, four
    // after the confirmed one.
    ASSERT_EQ(driver.Seen().size(), 1u);
    EXPECT_EQ(driver.Seen()[0].title, "Warning");
    EXPECT_TRUE(driver.Seen()[0].text.starts_with("The system file " + path + " is damaged at line ")) << driver.Seen()[0].text;
    EXPECT_TRUE(System().IsModified());
    // Brings the actions' enabled state up to date with the system just opened before it is read.
    Main().ActionList1->UpdateAll();
    EXPECT_TRUE(Main().ActionList1->Find("FileSaveSystem")->isEnabled());
    SaveWidgetPicture(&Main(), "ralmo-damaged-file-opened");

    // Cancel: the file stays as it was.
    driver.Then(pictureThen("ralmo-damaged-file-save-question", ModalDriver::ClickButton("ButtonCancel")));
    driver.Then(ModalDriver::ClickMessageButton(QMessageBox::Ok)); // "System was not saved"
    RunAction("FileSaveSystem");
    ASSERT_EQ(driver.Seen().size(), 3u);
    EXPECT_EQ(driver.Seen()[2].text, "System was not saved");
    EXPECT_TRUE(ReadTextFile(path) == damagedText);
    EXPECT_TRUE(System().IsModified());

    // OK: replaced, and the next save asks nothing.
    driver.Then(ModalDriver::ClickButton("ButtonOK"));
    RunAction("FileSaveSystem");
    EXPECT_EQ(driver.Seen().size(), 4u);
    // The damaged file was plain text, so being a container now shows that it was really replaced.
    EXPECT_TRUE(IsVarovuzaContainer(path));
    EXPECT_FALSE(System().IsModified());
    // Changes the system between the two saves. The count staying at four shows that the question
    // does not return.
    System().SetName("Renamed");
    RunAction("FileSaveSystem");
    EXPECT_EQ(driver.Seen().size(), 4u);
    EXPECT_EQ(driver.Unexpected(), 0);
}

// "Save As..." in the question takes the file dialog; the damaged file stays.
TEST_F(DamagedFilesTest, SaveAsInTheQuestionWritesElsewhere)
{
    const std::string text = SystemText();
    TTempFolder folder;
    const std::string path = folder.File("damaged.vrx");
    const std::string damagedText = text.substr(0, text.size() / 2);
    WriteTextFile(path, damagedText);
    hooks->QueueYesNoCancel(mrNo);
    RunAction("FileNewSystem");
    Main().OpenFile(path);
    // mrYes stands for the custom button, captioned "Save As..." here. Both answers are queued
    // beforehand because the question and the file dialog come up within the one save.
    hooks->QueueCustomButton(mrYes);
    hooks->QueueFile(folder.File("copy"));
    RunAction("FileSaveSystem");
    const auto asked = CallsOf(CallKind::AskCustomButton);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].customCaption, "Save As...");
    EXPECT_EQ(asked[0].text, "The system file " + path +
                                 " was damaged when it was opened, and only part of it could be read.\r\n"
                                 "Replace the file with what was read?");
    // The name was given as "copy", so the extension is added on saving, and the system goes on
    // under the new name.
    EXPECT_EQ(System().GetFileName(), folder.File("copy.vrx"));
    EXPECT_TRUE(IsVarovuzaContainer(folder.File("copy.vrx")));
    EXPECT_TRUE(ReadTextFile(path) == damagedText);
}

} // namespace
