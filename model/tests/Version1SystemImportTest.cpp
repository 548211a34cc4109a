// A version 1.0 system file imported as the main window imports it, then saved as a system file
// and opened again.
#include "IniFile.h"
#include "MLink.h"
#include "MModem.h"
#include "MNetwork.h"
#include "MObjectID.h"
#include "MSystem.h"
#include "MVRSFileLoader.h"
#include "StringList.h"
#include "TestFolders.h"
#include "VarovUzaValue.h"
#include "XMLFile.h"
#include "support/SystemScope.h"
#include "VrsFile.h"

#include <gtest/gtest.h>

namespace {

// The low twelve bits, 0x190, are 400 and the top four are 1, which is the identifier the test
// text writes as KYVID=1.400.
constexpr uint16_t kCount = 0x1190; // 1.400

std::string Quoted(const std::string& id)
{
    return "\"" + id + "\"";
}

// What the main window does with an unscrambled text: a line break after the first "[SYSTEM]".
TMemIniFile IniOfSystemText(std::string text, const std::string& path)
{
    // Only the first header is touched. The container's text runs the header and its first value
    // together, as in "[SYSTEM]Name=Plant 9", and the 8 added below is the length of "[SYSTEM]",
    // so the break falls right behind the bracket. A text without the header passes through
    // unchanged.
    const size_t header = text.find("[SYSTEM]");
    if (header != std::string::npos)
        text.insert(header + 8, "\r\n");
    TStringList lines;
    lines.SetText(text);
    TMemIniFile ini;
    // The path given here is the one the test later expects back from the system's GetFileName.
    ini.Rename(path, false);
    ini.SetStrings(lines);
    return ini;
}

// The networks, modems and links of a system, for comparing two systems.
std::vector<std::string> Shape(TMSystem& system)
{
    // Holds identifiers, names and roles as text, never pointers, so systems built by separate
    // loads can be compared. The order of networks, modems and links counts too. Property values
    // are not part of it; the test compares them on their own.
    std::vector<std::string> shape;
    for (int n = 0; n < system.GetNetworkCount(); ++n) {
        TMNetwork* network = system.GetNetwork(n);
        // A network without a master shows "-", so a master lost on the way makes the lines
        // differ.
        shape.push_back("network " + network->GetID() + " " + network->GetName() + " master " +
                        (network->GetMaster() ? network->GetMaster()->GetName() : "-"));
        for (auto m = network->ModemsBegin(); m != network->ModemsEnd(); ++m) {
            std::string line = "modem " + (*m)->GetID() + " " + (*m)->GetName() + " " + (*m)->GetRoleText();
            // Terminal addresses follow in their stored order: a modem with Terminals=16,17 ends
            // in " t16 t17".
            for (int t = 0; t < (*m)->GetTerminalCount(); ++t)
                line += " t" + std::to_string((*m)->GetTerminal(t));
            shape.push_back(line);
        }
        for (auto l = network->LinksBegin(); l != network->LinksEnd(); ++l)
            shape.push_back("link " + (*l)->GetModem1ID() + " -> " + (*l)->GetModem2ID());
    }
    return shape;
}

} // namespace

// Each stage works on the result of the one before: container bytes, ini sections, the registered
// system, an XML file, and two fresh systems read from that file. The ASSERT checks guard what
// later lines index or dereference, while the EXPECT checks let the test go on and report more.
TEST(Version1SystemImport, AnImportedSystemKeepsItsContentThroughASystemFile)
{
    SystemScope scope;
    TTempFolder folder;
    // Identifiers are made anew for each run, so the text below is put together from them and the
    // checks compare with the variables.
    const std::string n1 = MakeObjectID(otNetwork);
    const std::string m1 = MakeObjectID(otModem);
    const std::string m2 = MakeObjectID(otModem);
    const std::string m3 = MakeObjectID(otModem);
    const std::string property = MakeObjectID(otProperty);
    // The second network uses the plain section name NETWORK in place of a made identifier. Link
    // L2 belongs to that network but ends at m2, a modem of the first one, so resolving it needs a
    // search beyond its own network.
    const std::string text =
        "[SYSTEM]Name=Plant 9\r\nNetworks=" + Quoted(n1) + ",NETWORK\r\n"
        "[" + n1 + "]\r\nNetID=North\r\nFrequency=433100000\r\nModems=" + Quoted(m1) + "," + Quoted(m2) +
        "\r\nMaster=" + m1 + "\r\nLinks=L1\r\n"
        "[" + m1 + "]\r\nName=Head\r\nRole=Master Station\r\nParameters=1.398\r\n1.398=1\r\n"
        "[" + m2 + "]\r\nName=Tail\r\nTerminals=16,17\r\nParameters=1.398\r\n1.398=2\r\n"
        "ParameterSectionList=" + Quoted(property) + "\r\n"
        "[" + property + "]\r\nKYVID=1.400\r\nValue=2\r\nSaveNeeded=1\r\nUndoValue=0\r\n"
        "[L1]\r\nModem1=" + m1 + "\r\nModem2=" + m2 + "\r\n"
        "[NETWORK]\r\nNetID=South\r\nModems=" + Quoted(m3) + "\r\nMaster=" + m3 + "\r\nLinks=L2\r\n"
        "[" + m3 + "]\r\nName=Lone\r\nRole=Master Station\r\n"
        "[L2]\r\nModem1=" + m3 + "\r\nModem2=" + m2 + "\r\n";
    folder.WriteFile("old.vrs", VrsBytes(text, "Devevedo"));

    TMVRSFileLoader loader;
    loader.LoadFromFile(folder.File("old.vrs"));
    ASSERT_TRUE(loader.Loaded);
    TMemIniFile ini = IniOfSystemText(loader.Text, folder.File("old.vrs"));
    ASSERT_TRUE(ini.SectionExists("SYSTEM"));
    TMSystem& system = *scope.System;
    system.Clear();
    system.LoadFromIni(ini);

    EXPECT_EQ(system.GetName(), "Plant 9");
    EXPECT_EQ(system.GetFileName(), folder.File("old.vrs"));
    ASSERT_EQ(system.GetNetworkCount(), 2);
    TMNetwork* north = system.GetNetwork(0);
    TMNetwork* south = system.GetNetwork(1);
    EXPECT_EQ(north->GetID(), n1);
    EXPECT_EQ(north->GetName(), "North");
    EXPECT_EQ(north->GetFrequency(), "433100000");
    EXPECT_EQ(south->GetName(), "South");
    ASSERT_EQ(north->GetModemCount(), 2);
    // Modems keep the order of the Modems line, so index 1 is m2, the one with the terminals and
    // the property section.
    TMModem* tail = north->GetModem(1);
    EXPECT_EQ(tail->GetTerminalCount(), 2);
    // The value comes from the section named in ParameterSectionList, and SaveNeeded=1 in that
    // section has to survive as the flag checked next.
    EXPECT_EQ(tail->GetProperty(kCount)->GetValue(), "2");
    EXPECT_TRUE(tail->GetProperty(kCount)->IsSaveNeeded());
    ASSERT_EQ(south->GetLinkCount(), 1);
    EXPECT_EQ((*south->LinksBegin())->GetModem2ID(), m2); // found in the other network

    // Taken before the save, so the expected lines describe the import alone.
    const std::vector<std::string> imported = Shape(system);
    TXMLFile document;
    system.SaveToXML(document);
    document.SaveToFile(folder.File("new.vrx"));
    // A nested scope registers its own system for the second load, while the first system stays
    // alive for the comparison below.
    SystemScope again;
    TXMLFile reread;
    reread.LoadFromFile(folder.File("new.vrx"));
    again.System->Clear();
    again.System->LoadFromXML(reread);
    EXPECT_EQ(Shape(*again.System), imported);
    // Every value the import gave is in the file; the file's reader may add values of its own.
    for (int n = 0; n < system.GetNetworkCount(); ++n) {
        for (auto m = system.GetNetwork(n)->ModemsBegin(); m != system.GetNetwork(n)->ModemsEnd(); ++m) {
            // Inside this loop the name means the modem read back, hiding the XML document of the
            // same name.
            TMModem* reread = again.System->FindModem((*m)->GetID());
            ASSERT_NE(reread, nullptr);
            for (TMProperty* property : (*m)->GetProperties().GetProperties()) {
                // An empty value is skipped, so the comparison covers just the properties that
                // carry something.
                if (property->GetValue().empty())
                    continue;
                EXPECT_EQ(reread->GetProperty(property->GetKYVID())->GetValue(), property->GetValue())
                    << (*m)->GetName() << " " << IdentifierToString(property->GetKYVID());
            }
        }
    }
    EXPECT_EQ(reread.Damage().Line, 0u) << reread.Damage().Text;

    // Read into a system apart, as Open reads a file before it takes it: the link across networks
    // is found in that system, whatever the process's system holds.
    again.System->Clear();
    // Never registered, and the registered system was just emptied, so a lookup of m2 through the
    // registered one would find nothing and the shapes would differ.
    TMSystem apart;
    TXMLFile third;
    third.LoadFromFile(folder.File("new.vrx"));
    apart.LoadFromXML(third);
    EXPECT_EQ(Shape(apart), imported);
    EXPECT_EQ(third.Damage().Line, 0u) << third.Damage().Text;
}
