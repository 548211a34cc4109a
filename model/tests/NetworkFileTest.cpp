/*
 * Checks that a network survives being written to XML and read back, and how loading treats
 * absent, malformed or unknown values. Reread takes a live network through SaveToXML, text and a
 * fresh parse, while Parsed wraps hand-written value lines in a Network element; either way the
 * node goes to LoadFromXML on another TMNetwork. The last two tests follow the save marks along
 * this path, which loading may set on a modem and writing alone does not clear.
 */
#include "MLink.h"
#include "MModem.h"
#include "MNetwork.h"
#include "MObjectID.h"
#include "MProperty.h"
#include "XMLFile.h"
#include "support/SystemScope.h"

#include <gtest/gtest.h>

namespace {

using namespace ModemParameter;
// The first hex digit is the number before the dot and the other three the number after it: 0x1101
// splits into 1 and 0x101, so 1.257.
constexpr uint16_t kTxFrequency = 0x1100; // 1.256
constexpr uint16_t kRxFrequency = 0x1101; // 1.257

class NetworkFileTest : public testing::Test {
protected:
    SystemScope scope_;

    // The element as a file would carry it.
    static std::unique_ptr<TXMLFile> Reread(TMNetwork& network)
    {
        // Rendering to text and parsing that into a second file lets nothing reach the reader but
        // what the text carries; handing over the first tree would hide losses.
        TXMLFile file;
        network.SaveToXML(file.AddNode("Network"));
        auto reread = std::make_unique<TXMLFile>();
        reread->LoadFromText(file.strGetAsText());
        return reread;
    }
    // The values go in as they stand, so each line must bring its own newline; an empty string
    // gives a Network element without values.
    static std::unique_ptr<TXMLFile> Parsed(const std::string& values)
    {
        auto file = std::make_unique<TXMLFile>();
        file->LoadFromText("<Network>\n" + values + "</Network>\n");
        return file;
    }
};

TEST(TopologyNames, BothWays)
{
    EXPECT_EQ(TopologyName(tkSourceRouting), "KYV Source Routing Topology");
    EXPECT_EQ(TopologyName(tkTransparent), "Transparent Topology");
    EXPECT_EQ(TopologyName(static_cast<TMTopologyKind>(2)), "Error: Unknown Topology");
    EXPECT_EQ(TopologyFromName("KYV Source Routing Topology"), tkSourceRouting);
    EXPECT_EQ(TopologyFromName("Transparent Topology"), tkTransparent);
    // A name that matches no kind comes back as 2. The match is exact, so other letter case or an
    // empty text ends there too.
    EXPECT_EQ(static_cast<int>(TopologyFromName("transparent topology")), 2);
    EXPECT_EQ(static_cast<int>(TopologyFromName("")), 2);
}

TEST_F(NetworkFileTest, SavedAndLoadedIntoANewNetwork)
{
    // IconSize 3, SettingsShown false and the transparent topology differ from what a new network
    // starts with (1, true, source routing), so a value lost on the way shows up below.
    TMNetwork network;
    network.SetName("Harbour");
    network.SetNetID("Net42");
    network.SetFrequency("450125");
    network.SettingsImported = true;
    network.SetSettingsShown(false);
    network.SetRedundantNetID("R7");
    network.IconSize = 3;
    network.GetFilterSet()->Name = "Serial";
    network.GetFilterSet()->DisplayFormat = 1;
    network.GetCommModule()->Connection.SerialPort = "COM4";
    network.GetCommModule()->Connection.OnlineTimeout = 12000;
    network.SetTopology(tkTransparent);
    TMModem* master = network.AddNewModem();
    TMModem* station = network.AddNewModem();
    station->AddTerminal(12);
    TMLink* link = nullptr;
    network.AddLink(master, station, &link);

    auto file = Reread(network);
    TXMLNode* element = (*file)["Network"];
    // Comparing vectors fixes the order too, so adding or moving a value means changing this list.
    // The modems and the link are not in it, though the network holds them.
    EXPECT_EQ(ValueNamesOf(*element),
              (std::vector<std::string>{"ID", "NetID", "Name", "Online", "SettingsImported", "NetIDSelected",
                                        "ModemNumber", "IconSize", "Frequency", "OnlineModeTimeout", "FilterSet",
                                        "SettingsShown", "RedundantNetID", "MasterPort", "Topology", "Master",
                                        "Type"}));
    EXPECT_EQ(element->strGetAttribute("MasterPort", ""), "localhost:55555:COM4");
    // Nine characters are three escapes of one backslash and two hex digits each; the doubled
    // backslashes are only C++ spelling.
    EXPECT_EQ(element->strGetAttribute("FilterSet", "").substr(0, 9), "\\0D\\0A\\3C");

    TMNetwork loaded;
    loaded.LoadFromXML(element);
    EXPECT_EQ(loaded.GetID(), network.GetID());
    EXPECT_EQ(loaded.GetName(), "Harbour");
    EXPECT_EQ(loaded.GetNetID(), "Net42");
    EXPECT_EQ(loaded.GetFrequency(), "450125");
    EXPECT_TRUE(loaded.SettingsImported);
    EXPECT_TRUE(loaded.NetIDSelected);
    EXPECT_FALSE(loaded.GetSettingsShown());
    EXPECT_EQ(loaded.GetRedundantNetID(), "R7");
    EXPECT_EQ(loaded.ModemNumber, network.ModemNumber);
    EXPECT_EQ(loaded.IconSize, 3);
    EXPECT_EQ(loaded.GetFilterSet()->Name, "Serial");
    EXPECT_EQ(loaded.GetFilterSet()->DisplayFormat, 1);
    EXPECT_EQ(loaded.GetCommModule()->Connection.SerialPort, "COM4");
    EXPECT_EQ(loaded.GetCommModule()->Connection.ConnectionMode, cmNetwork);
    EXPECT_EQ(loaded.GetOnlineModeTimeout(), 12000);
    EXPECT_EQ(loaded.GetTopology()->GetKind(), tkTransparent);
    ASSERT_EQ(loaded.GetModemCount(), 2);
    EXPECT_EQ(loaded.GetModem(1)->GetID(), station->GetID());
    EXPECT_EQ(loaded.GetModem(1)->GetTerminal(0), 12u);
    EXPECT_EQ(loaded.GetMaster(), loaded.GetModem(0));
    ASSERT_EQ(loaded.GetLinkCount(), 1);
    EXPECT_EQ((*loaded.LinksBegin())->GetID(), link->GetID());
    EXPECT_FALSE((*loaded.LinksBegin())->IsBroken());
    EXPECT_FALSE(loaded.IsChanged());
}

TEST_F(NetworkFileTest, ValuesThatAreMissingOrOdd)
{
    struct Case {
        const char* name;
        std::string values;
        std::function<void(TMNetwork&)> check;
    };
    // Bad numbers fall back instead of failing the load: x gives ModemNumber 1, and Online takes 2
    // as true but yes as false. The settings text in Type outranks the Online value, so 0 there
    // and Online=1 in Type give true.
    const std::vector<Case> cases = {
        {"nothing", "",
         [](TMNetwork& n) {
             EXPECT_FALSE(n.GetSettingsShown()); // although a new network starts with true
             EXPECT_EQ(n.ModemNumber, 1);
             EXPECT_EQ(n.IconSize, 1);
             EXPECT_FALSE(n.GetOnline());
             EXPECT_EQ(n.GetTopology()->GetKind(), tkTransparent); // the current kind stays
         }},
        {"Online 2", "<Online>2</Online>\n", [](TMNetwork& n) { EXPECT_TRUE(n.GetOnline()); }},
        {"Online no number", "<Online>yes</Online>\n", [](TMNetwork& n) { EXPECT_FALSE(n.GetOnline()); }},
        {"the settings text decides online", "<Online>0</Online>\n<Type>Online=1</Type>\n",
         [](TMNetwork& n) { EXPECT_TRUE(n.GetOnline()); }},
        {"numbers that are none", "<ModemNumber>x</ModemNumber>\n<IconSize>big</IconSize>\n",
         [](TMNetwork& n) {
             EXPECT_EQ(n.ModemNumber, 1);
             EXPECT_EQ(n.IconSize, 1);
         }},
        {"transparent", "<Topology>Transparent Topology</Topology>\n",
         [](TMNetwork& n) { EXPECT_EQ(n.GetTopology()->GetKind(), tkTransparent); }},
        {"a name of no kind loads as source routing", "<Topology>transparent topology</Topology>\n",
         [](TMNetwork& n) { EXPECT_EQ(n.GetTopology()->GetKind(), tkSourceRouting); }},
        {"a master that is not in the file", "<Master>TYPE0none</Master>\n<Modem>\n</Modem>\n",
         [](TMNetwork& n) {
             EXPECT_EQ(n.GetModemCount(), 1);
             EXPECT_EQ(n.GetMaster(), nullptr);
         }},
        {"children of other names are passed over", "<modem>\n</modem>\n<Links>\n</Links>\n<Link>\n</Link>\n",
         [](TMNetwork& n) {
             EXPECT_EQ(n.GetModemCount(), 0);
             EXPECT_EQ(n.GetLinkCount(), 0); // a link without its ends leads nowhere
         }},
        {"escaped filter set text that holds no set", "<FilterSet>\\61\\62\\63</FilterSet>\n",
         [](TMNetwork& n) { EXPECT_EQ(n.GetFilterSet()->Name, "Protocol"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TMNetwork network;
        // A new network starts with source routing. Only from the transparent kind can the cases
        // tell a missing Topology value, which keeps the kind, from an unknown name, which
        // replaces it.
        network.SetTopology(tkTransparent);
        auto file = Parsed(c.values);
        network.LoadFromXML((*file)["Network"]);
        c.check(network);
        EXPECT_FALSE(network.IsChanged());
    }
}

TEST_F(NetworkFileTest, ModemsTakeTheNetworksFrequencyAndCountAsChanged)
{
    TMNetwork network;
    network.SetFrequency("450000");
    TMModem* first = network.AddNewModem();
    TMModem* second = network.AddNewModem();
    second->GetProperty(kTxFrequency)->SetValue("451000");
    network.MarkSaved();
    auto file = Reread(network);

    TMNetwork loaded;
    std::vector<std::string> steps;
    // Records only the steps that carry a text. It writes through a reference, so the vector has
    // to be declared before the tracker and outlive it.
    struct Progress : TKYVProgressTracker {
        std::vector<std::string>& steps;
        explicit Progress(std::vector<std::string>& s) : steps(s) {}
        void Step(const std::string& text) override { steps.push_back(text); }
        void Step() override {}
        void SetPosition(int, const std::string&) override {}
        void SetMax(int) override {}
    } progress(steps);
    loaded.LoadFromXML((*file)["Network"], progress);
    EXPECT_EQ(steps, (std::vector<std::string>{"Loading modems", "Loading modems"}));
    TMModem* a = loaded.GetModemByID(first->GetID());
    TMModem* b = loaded.GetModemByID(second->GetID());
    // The second modem was set to 451000 before writing, but the network's 450000 wins on loading.
    // That correction marks the modem for saving, while the first, which already agreed, stays
    // unmarked.
    EXPECT_EQ(b->GetProperty(kTxFrequency)->GetValue(), "450000");
    EXPECT_EQ(b->GetProperty(kRxFrequency)->GetValue(), "450000");
    EXPECT_TRUE(b->IsSaveNeeded());
    EXPECT_FALSE(a->IsSaveNeeded());
}

TEST_F(NetworkFileTest, WritingLeavesTheMarksToMarkSaved)
{
    TMNetwork network;
    TMModem* modem = network.AddNewModem();
    network.GetCommModule()->Connection.Timeout = 4321;
    ASSERT_TRUE(network.IsModified());
    TXMLFile file;
    network.SaveToXML(file.AddNode("Network"));
    // Building the XML is not yet a finished save, so the marks must outlast it. MarkSaved clears
    // them afterwards, on the network, its modem and the default modem alike.
    EXPECT_TRUE(network.IsModified());
    EXPECT_TRUE(modem->IsSaveNeeded());
    network.MarkSaved();
    EXPECT_FALSE(network.IsModified());
    EXPECT_FALSE(modem->IsSaveNeeded());
    EXPECT_FALSE(network.GetDefaultModem()->IsSaveNeeded());
}

} // namespace
