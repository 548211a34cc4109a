/*
 * Checks the import of version 1.0 files: the keyed system file, the protected container used for
 * networks and modems, and the INI sections inside. System files are built byte by byte, written
 * to the test's home folder and read back by the loader. INI texts mostly go straight into a
 * memory INI file, where a network follows the IDs in its section to its default modem, modems,
 * master and links. Besides values, the tests watch the changed, save and sync flags, because data
 * just read from a file must not count as edited.
 */
#include "Exception.h"
#include "IniFile.h"
#include "MException.h"
#include "MLink.h"
#include "MModem.h"
#include "MNetwork.h"
#include "MObjectID.h"
#include "MVRSFileLoader.h"
#include "Protector.h"
#include "ScriptedUserInteraction.h"
#include "StringList.h"
#include "IdentifierFixture.h"
#include "TestFolders.h"
#include "TraceCapture.h"

#include <gtest/gtest.h>

namespace {

using namespace ModemParameter;
// The part before the dot sits above the low 12 bits: 1.395 is 0x1000 + 395 = 0x118B. The INI
// texts below use the dotted form for the same parameters.
constexpr uint16_t kNetID = 0x118B;       // 1.395
constexpr uint16_t kTxFrequency = 0x1100; // 1.256
constexpr uint16_t kCount = 0x1190;       // 1.400

TMemIniFile IniOf(const std::string& text, const std::string& fileName = "import.vrn")
{
    TMemIniFile ini;
    // With false the file is not read, so it need not exist. The name still matters, as it shows
    // up in trace messages about bad content.
    ini.Rename(fileName, false);
    TStringList lines;
    lines.SetText(text);
    ini.SetStrings(lines);
    return ini;
}

// IDs hold blanks: in comma lists they stand in quotes.
std::string Quoted(const std::string& id)
{
    return "\"" + id + "\"";
}

// A version 1.0 system file: header with N at offset 8, then per character a pad byte and the
// character mixed with the pad and the key, then two checksum bytes.
std::string VrsBytes(const std::string& text, const std::string& key, int32_t length, size_t extra = 0)
{
    // The whole file is 48 + 2 * characters + 2 bytes long. A text of 33 characters makes 116, and
    // the loader holds this size against N.
    std::string bytes(48, '\x11');
    // The length is stored with its lowest byte first, so 33 becomes 21 00 00 00 in hexadecimal.
    // Going through uint32_t keeps the shifts well defined for negative lengths.
    for (size_t i = 0; i < 4; ++i)
        bytes[8 + i] = static_cast<char>((static_cast<uint32_t>(length) >> (8 * i)) & 0xFF);
    for (size_t i = 0; i < text.size(); ++i) {
        // Wraps at 256, so the pad differs from character to character: index 6 gives 227, index 7
        // gives 264 - 256 = 8. Mixing with the same pad and key letter once more restores the
        // character.
        const auto pad = static_cast<uint8_t>(i * 37 + 5);
        bytes += static_cast<char>(pad);
        bytes += static_cast<char>(static_cast<uint8_t>(text[i]) ^ pad ^ static_cast<uint8_t>(key[i % key.size()]));
    }
    return bytes + std::string(2 + extra, '\x7E');
}

class Version1ImportTest : public testing::Test {
protected:
    ScopedIdentifierFile identifiers_;
    TTestConfigHome home_;
    std::shared_ptr<ScriptedUserInteraction> hooks_ = std::make_shared<ScriptedUserInteraction>();
    // Has to follow hooks_, which it is initialised from; declared earlier it would read a pointer
    // not yet constructed.
    ScopedUserInteraction scope_{hooks_};
};

// A file loads only if N is positive and the size is exactly 50 + 2 * N. The row with N = 0 has a
// matching size and is still refused. The wrapped N is 33 + 0x80000000: doubled in 32 bits the
// high bit drops out and leaves 66, so a 32-bit check would find the expected 116 bytes.
TEST_F(Version1ImportTest, SystemFilesLoadOnlyWhenTheirSizeFitsTheirHeader)
{
    const std::string text = "[SYSTEM]Name=Plant 9\r\nNetworks=\r\n";
    const struct {
        const char* name;
        std::string bytes;
        bool loaded;
    } cases[] = {
        {"a whole file", VrsBytes(text, "Devevedo", static_cast<int32_t>(text.size())), true},
        {"exactly 50 bytes, N = 0", VrsBytes("", "Devevedo", 0), false},
        {"two bytes too many", VrsBytes(text, "Devevedo", static_cast<int32_t>(text.size()), 2), false},
        {"a negative N", VrsBytes(text, "Devevedo", -2147483647), false},
        {"N of the file's size wrapped in 32 bits",
         VrsBytes(text, "Devevedo", static_cast<int32_t>(static_cast<uint32_t>(text.size()) + 0x80000000u)), false},
        {"shorter than a header", std::string(20, 'x'), false},
    };
    for (const auto& c : cases) {
        home_.WriteFile("system.vrs", c.bytes);
        TMVRSFileLoader loader;
        // Leftovers of an earlier load: a refused file has to clear text, flag and header, not
        // just leave them as they were.
        loader.Text = "old";
        loader.Loaded = true;
        loader.LoadFromFile(home_.File("system.vrs"));
        EXPECT_EQ(loader.Loaded, c.loaded) << c.name;
        EXPECT_EQ(loader.Text, c.loaded ? text : "") << c.name;
        // Byte 8 is the lowest byte of N, so 33 after a good load and 0 after a refused one.
        EXPECT_EQ(loader.Header[8], c.loaded ? static_cast<uint8_t>(text.size()) : 0) << c.name;
    }
}

// The key is fetched when a loader is constructed, which is why a second one is made after the INI
// file has been written. The first shows the default that applies without an entry.
TEST_F(Version1ImportTest, TheKeyComesFromTheSuiteKeysAndRepeats)
{
    const std::string text = "ABCDEFGHIJ"; // the ninth character takes the first key letter again
    TMVRSFileLoader defaults;
    EXPECT_EQ(defaults.Key, "Devevedo");
    home_.WriteSuiteIni("[Keys]\nSystemFileKey=Other\n");
    // The key has five letters here, so the ten characters run through it twice and a loader that
    // did not repeat it would fail.
    home_.WriteFile("system.vrs", VrsBytes(text, "Other", static_cast<int32_t>(text.size())));
    TMVRSFileLoader loader;
    EXPECT_EQ(loader.Key, "Other");
    loader.LoadFromFile(home_.File("system.vrs"));
    EXPECT_TRUE(loader.Loaded);
    EXPECT_EQ(loader.Text, text);
    // A file that cannot be opened raises, unlike one with bad content, which only leaves Loaded
    // false.
    EXPECT_THROW(loader.LoadFromFile(home_.File("missing.vrs")), Exception);
}

// The network and modem files of version 1.0 are INI texts in the protected container.
TEST_F(Version1ImportTest, ContainersWithTheirFileIDsOpenWithTheSystemFileKey)
{
    // Holds both sections, so the same text serves as a network file and as a modem file.
    const std::string networkText = "[NETWORK]\r\nNetID=Plant\r\nModems=MODEM\r\n[MODEM]\r\nName=Lone\r\nSerial=42\r\n";
    for (const char* fileID : {"NETWORK", "MODEM"}) {
        TProtector writer;
        writer.Key = SystemFileProtectorKey();
        writer.FileID = fileID;
        writer.UseFileID = true;
        writer.SaveToFile(home_.File("file.vr"), networkText);

        // A separate object, so that nothing but the file carries data over from the writer. Key
        // and file ID must be set before loading, as they are needed to open the container.
        TProtector reader;
        reader.Key = SystemFileProtectorKey();
        reader.FileID = fileID;
        reader.UseFileID = true;
        reader.LoadFromFile(home_.File("file.vr"));
        ASSERT_TRUE(reader.ValidKeyFile()) << fileID;
        TMemIniFile ini = IniOf(reader.Data(), home_.File("file.vr"));
        TMNetwork network;
        // A network file brings its modems along through the Modems key. A modem file is read into
        // a modem that the empty network has just made.
        if (std::string(fileID) == "NETWORK") {
            ASSERT_TRUE(ini.SectionExists("NETWORK"));
            network.LoadFromIni(ini, "NETWORK");
            EXPECT_EQ(network.GetName(), "Plant");
            ASSERT_EQ(network.GetModemCount(), 1);
            EXPECT_EQ(network.GetModem(0)->GetName(), "Lone");
        } else {
            TMModem* modem = network.NewModem(true);
            modem->LoadFromIni(ini, "MODEM");
            EXPECT_EQ(modem->GetName(), "Lone");
            EXPECT_EQ(modem->GetSerial(), "42");
        }
    }
}

// The section name decides about the ID. The fixed name NETWORK is accepted and leaves the
// constructed ID, a name that is itself a network ID is taken over, and any other name is refused
// as an invalid file.
TEST_F(Version1ImportTest, ANetworkSectionTakesItsIDOnlyFromAnID)
{
    const std::string id = MakeObjectID(otNetwork);
    TMemIniFile ini = IniOf("[NETWORK]\r\nNetID=A\r\n[" + id + "]\r\nNetID=B\r\n[OTHER]\r\nNetID=C\r\n");
    TMNetwork fixed;
    const std::string constructed = fixed.GetID();
    fixed.LoadFromIni(ini, "NETWORK");
    EXPECT_EQ(fixed.GetID(), constructed);
    TMNetwork named;
    named.LoadFromIni(ini, id);
    EXPECT_EQ(named.GetID(), id);
    EXPECT_EQ(named.GetName(), "B");
    TMNetwork other;
    // Caught by hand because the message text is checked too; without the failure line a load that
    // raised nothing would pass unnoticed.
    try {
        other.LoadFromIni(ini, "OTHER");
        ADD_FAILURE() << "no exception";
    } catch (const TMException& error) {
        EXPECT_EQ(error.Message, "Invalid file");
    }
    // The kind of the ID counts as well: a modem refuses a section named by a network ID.
    EXPECT_THROW(fixed.GetDefaultModem()->LoadFromIni(ini, id), TMException);
}

// NetID and Frequency outlive the default modem's section; modems keep their own.
TEST_F(Version1ImportTest, ANetworkWithItsDefaultModemModemsMasterAndLinks)
{
    const std::string proto = MakeObjectID(otModem);
    const std::string m1 = MakeObjectID(otModem);
    const std::string m2 = MakeObjectID(otModem);
    const std::string link = MakeObjectID(otLink);
    // Network and modems disagree on purpose. The network names 433500000 while the first modem's
    // own 1.256 says 433000000, and both must survive. Modem IDs in the comma list are quoted,
    // while single values such as Master and Modem1 are not. In Terminals, $20 is hexadecimal, so
    // the second terminal is 32.
    TMemIniFile ini = IniOf("[NETWORK]\r\nNetID=Plant\r\nFrequency=433500000\r\nOnline=1\r\nModemNumber=7\r\n"
                            "IconSize=2\r\nType=\r\nPrototype=" + proto +
                            "\r\nModems=" + Quoted(m1) + "," + Quoted(m2) +
                            "\r\nMaster=" + m1 + "\r\nLinks=" + Quoted(link) + "\r\n"
                            "[" + proto + "]\r\nParameters=1.400\r\n1.400=5\r\n"
                            "[" + m1 + "]\r\nName=Head\r\nRole=Master Station\r\nParameters=1.398,1.256\r\n"
                            "1.398=1\r\n1.256=433000000\r\nTerminals=16,$20\r\nX=10\r\nY=20\r\n"
                            "[" + m2 + "]\r\nName=Tail\r\nParameters=1.398\r\n1.398=2\r\n"
                            "[" + link + "]\r\nModem1=" + m1 + "\r\nModem2=" + m2 + "\r\nLabelProperty=P\r\n");
    TMNetwork network;
    network.LoadFromIni(ini, "NETWORK");
    TMModem* defaults = network.GetDefaultModem();
    // The default modem takes over the ID of its section, as the listed modems do.
    EXPECT_EQ(defaults->GetID(), proto);
    EXPECT_EQ(defaults->GetProperty(kCount)->GetValue(), "5");
    EXPECT_EQ(network.GetNetID(), "Plant");
    EXPECT_EQ(network.GetName(), "Plant");
    EXPECT_EQ(network.GetFrequency(), "433500000");
    EXPECT_EQ(network.ModemNumber, 7);
    EXPECT_EQ(network.IconSize, 2);
    EXPECT_TRUE(network.GetOnline()); // "Type" is empty: its settings would have been offline
    // Stops the test here if a modem is missing, since the lines below use both.
    ASSERT_EQ(network.GetModemCount(), 2);
    TMModem* head = network.GetModem(0);
    EXPECT_EQ(head->GetID(), m1);
    EXPECT_EQ(head->GetName(), "Head");
    EXPECT_EQ(head->GetRole(), mrMaster);
    EXPECT_EQ(head->GetProperty(kTxFrequency)->GetValue(), "433000000");
    ASSERT_EQ(head->GetTerminalCount(), 2);
    EXPECT_EQ(head->GetTerminal(1), 0x20u);
    EXPECT_EQ(head->X, 10);
    EXPECT_EQ(network.GetMaster(), head);
    // The file gives the second modem no master address. It follows from the master's own address,
    // 1.398=1 in the first modem's section.
    EXPECT_EQ(network.GetModem(1)->GetProperty(MasterAddress)->GetValue(), "1");
    ASSERT_EQ(network.GetLinkCount(), 1);
    TMLink* read = *network.LinksBegin();
    // Unlike modems, a link gets a new ID when read; only its ends and its label come from the
    // file.
    EXPECT_NE(read->GetID(), link);
    EXPECT_EQ(read->GetModem1(), head);
    EXPECT_EQ(read->GetModem2(), network.GetModem(1));
    EXPECT_EQ(read->GetLabelPropertyID(), "P");
    // Assigning master, links and frequency must not leave the freshly read network marked as
    // edited.
    EXPECT_FALSE(network.IsChanged());
}

// The file names its network ID: the import counts it as chosen, also when the default modem's
// section already held it and so setting it changed nothing.
TEST_F(Version1ImportTest, ANamedNetIDCountsAsChosen)
{
    // Each text carries on the NETWORK section, so its leading keys belong to the network and
    // those after [PROTO] to the default modem. Only a NetID with a value in the network's own
    // section counts as chosen; an ID found just in the default modem's section does not.
    const struct {
        const char* name;
        const char* section;
        bool chosen;
    } cases[] = {
        {"the default modem holds the same ID",
         "NetID=Plant\r\nPrototype=PROTO\r\n[PROTO]\r\nParameters=1.395\r\n1.395=Plant\r\n", true},
        {"the default modem holds another ID",
         "NetID=Plant\r\nPrototype=PROTO\r\n[PROTO]\r\nParameters=1.395\r\n1.395=Other\r\n", true},
        {"no default modem", "NetID=Plant\r\n", true},
        {"no NetID", "Prototype=PROTO\r\n[PROTO]\r\nParameters=1.395\r\n1.395=Plant\r\n", false},
        {"an empty NetID", "NetID=\r\n", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The prototype's section is read as the default modem's only under a modem ID.
        std::string text = std::string("[NETWORK]\r\nModems=MODEM\r\n") + c.section + "[MODEM]\r\nName=Only\r\n";
        const std::string proto = MakeObjectID(otModem);
        // Puts the same modem ID into the Prototype key and the section heading, so that the key
        // leads to the section. Rows that name no prototype stay as they are.
        for (size_t at = text.find("PROTO"); at != std::string::npos; at = text.find("PROTO"))
            text.replace(at, 5, proto);
        TMNetwork network;
        network.LoadFromIni(IniOf(text), "NETWORK");
        EXPECT_EQ(network.NetIDSelected, c.chosen);
        // The to-do list has to be built before it is searched. It must ask for a network ID
        // exactly when none was chosen, which ties the flag to what the user sees.
        network.GetTopology()->BuildTodoList();
        bool asksForID = false;
        for (const auto& item : network.GetTopology()->TodoList.Items())
            asksForID = asksForID || item->GetText() == "Select Network ID";
        EXPECT_EQ(asksForID, !c.chosen);
        // Recording the choice must not mark the network as changed, not even where the ID
        // replaced the default modem's other one.
        if (c.chosen) {
            EXPECT_EQ(network.GetNetID(), "Plant");
            EXPECT_FALSE(network.IsChanged());
        }
    }
}

// An empty frequency names none: the default modem keeps the one its own section gives.
TEST_F(Version1ImportTest, AnEmptyFrequencyLeavesTheDefaultModemItsOwn)
{
    const std::string proto = MakeObjectID(otModem);
    TMemIniFile ini = IniOf("[NETWORK]\r\nFrequency=\r\nPrototype=" + proto + "\r\nModems=MODEM\r\n[" + proto +
                            "]\r\nParameters=1.256\r\n1.256=433500000\r\n[MODEM]\r\nParameters=1.256\r\n"
                            "1.256=433000000\r\n");
    TMNetwork network;
    network.LoadFromIni(ini, "NETWORK");
    // Writing the empty network value over it would lose 433500000 or raise the save or sync flag,
    // so value and flags are both checked. The listed modem keeps its own frequency too.
    TMProperty* frequency = network.GetDefaultModem()->GetProperty(kTxFrequency);
    EXPECT_EQ(frequency->GetValue(), "433500000");
    EXPECT_FALSE(frequency->IsSaveNeeded());
    EXPECT_FALSE(frequency->IsSyncNeeded());
    EXPECT_EQ(network.GetModem(0)->GetProperty(kTxFrequency)->GetValue(), "433000000");
    EXPECT_FALSE(network.GetModem(0)->GetProperty(kTxFrequency)->IsSyncNeeded());
}

// A key that is absent differs from one that is present: name and frequency set before the load
// stay. A Master that matches no modem is no error; the network has no master and the modem keeps
// the substation role.
TEST_F(Version1ImportTest, MissingNetworkKeysChangeNothingAndAnUnknownMasterLeavesNone)
{
    TMNetwork network;
    network.SetName("Kept");
    network.GetDefaultModem()->GetProperty(kTxFrequency)->LoadValue("400000000");
    TMemIniFile ini = IniOf("[NETWORK]\r\nModems=MODEM\r\nMaster=TYPE0nothing\r\n[MODEM]\r\nName=Only\r\n");
    network.LoadFromIni(ini, "NETWORK");
    EXPECT_EQ(network.GetName(), "Kept");
    EXPECT_EQ(network.GetFrequency(), "400000000");
    EXPECT_EQ(network.GetMaster(), nullptr);
    ASSERT_EQ(network.GetModemCount(), 1);
    EXPECT_EQ(network.GetModem(0)->GetRole(), mrSubstation);
}

// Parameters are applied in list order, and the first entry that is no parameter ID ends the list
// with one message. So 1.769 and 1.398 before "bad" take effect, while 1.256 after it is not
// applied although it has a value. An entry that is well formed but unknown, such as 0.0, goes to
// the trace only.
TEST_F(Version1ImportTest, ModemParametersAndTheirOrder)
{
    const std::string id = MakeObjectID(otModem);
    TMemIniFile ini = IniOf("[" + id + "]\r\nParameters=1.769,1.398,bad,1.256\r\n1.769=From key\r\n1.398=12\r\n"
                            "1.256=433000000\r\n"
                            "[MODEM]\r\nName=Named\r\nSerial=S-1\r\nParameters=1.769,0.0\r\n1.769=From key\r\n");
    TMNetwork network;
    TMModem* modem = network.NewModem(false);
    modem->LoadFromIni(ini, id);
    EXPECT_EQ(modem->GetID(), id);
    EXPECT_EQ(modem->GetName(), "From key");
    // The name came from the file, so there is nothing to save.
    EXPECT_FALSE(modem->GetProperty(Name)->IsSaveNeeded());
    EXPECT_EQ(modem->GetAddress(), 12);
    EXPECT_FALSE(modem->GetProperties().HasProperty(kTxFrequency)); // after "bad"
    EXPECT_EQ(hooks_->Texts(), std::vector<std::string>({"Invalid file format"}));

    TMModem* named = network.NewModem(false);
    // Has to be in place before the load, or the trace line would be missed.
    TraceCapture trace;
    named->LoadFromIni(ini, "MODEM");
    EXPECT_NE(trace.Take().find("Unknown parameter ID 0.0 in import.vrn"), std::string::npos);
    EXPECT_EQ(named->GetName(), "Named"); // the Name key wins over the parameter
    EXPECT_EQ(named->GetSerial(), "S-1");
    EXPECT_FALSE(named->IsChanged());

    // A bad terminal is stricter than a bad parameter: the 5 converts, the x raises, and the
    // exception reaches the caller.
    TMemIniFile badTerminal = IniOf("[MODEM]\r\nTerminals=5,x\r\n");
    EXPECT_THROW(network.NewModem(false)->LoadFromIni(badTerminal, "MODEM"), EConvertError);
}

// This form gives each parameter a section of its own with its value and state. Two sections are
// listed, but the one with the unknown 0.0 yields no property, so the count is one.
TEST_F(Version1ImportTest, PropertySectionsAreCopiedUnderNewIDs)
{
    const std::string property = MakeObjectID(otProperty);
    const std::string unknown = MakeObjectID(otProperty);
    TMemIniFile ini = IniOf("[MODEM]\r\nParameterSectionList=" + Quoted(property) + "," + Quoted(unknown) + "\r\n"
                            "[" + property + "]\r\nKYVID=1.400\r\nValue=7\r\nSaveNeeded=0\r\nUndoValue=3\r\n"
                            "ReceivedCount=4\r\nLastSeen=45000.5\r\n"
                            "[" + unknown + "]\r\nKYVID=0.0\r\nValue=1\r\n");
    TMNetwork network;
    TMModem* modem = network.NewModem(false);
    // A property from before the load, there to show that the listed sections replace the modem's
    // properties and are not added to them.
    modem->GetProperty(kNetID)->LoadValue("gone");
    modem->LoadFromIni(ini, "MODEM");
    EXPECT_FALSE(modem->GetProperties().HasProperty(kNetID));
    ASSERT_EQ(modem->GetProperties().GetCount(), 1);
    // KYVID=1.400 in the section is what makes the property appear under this parameter.
    TMProperty* read = modem->GetProperty(kCount);
    EXPECT_EQ(read->GetValue(), "7");
    EXPECT_EQ(read->GetUndoValue(), "3");
    EXPECT_FALSE(read->IsSaveNeeded());
    // The value 7 differs from the undo value 3, and still neither flag is raised: loading the
    // pair is not an edit.
    EXPECT_FALSE(read->IsSyncNeeded());
    EXPECT_EQ(read->ReceivedCount, 4);
    EXPECT_DOUBLE_EQ(read->LastSeen, 45000.5);
    // The section's ID serves only to find it. The property gets an ID of its own and belongs to
    // the modem that read it.
    EXPECT_NE(read->GetID(), property);
    EXPECT_EQ(read->GetParent(), modem);
}

} // namespace
