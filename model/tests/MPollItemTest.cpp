/*
 * Checks how a poll item is written to an XML node as named lines and read back. The tests fill a
 * TMPollItem or a node by hand, call SaveToXML or LoadFromXML, and compare the lines or the
 * fields. One test passes through the text of a whole file, so the writing and parsing of TXMLFile
 * take part as well. The others show what loading makes of missing, odd and malformed lines.
 */
#include "MPollItem.h"

#include "Exception.h"
#include "ValueLines.h"
#include "XMLFile.h"

#include <gtest/gtest.h>

namespace {

TEST(MPollItem, NewItemIsSavedWithMinusOneAs15_4095)
{
    const TMPollItem item;
    TXMLNode node;
    item.SaveToXML(&node);
    EXPECT_EQ(ValueLines(node), (std::vector<std::string>{"NetworkID=", "NetworkName=", "MasterPort=", "TargetType=Modem",
                                                          "TargetID=", "KYVID=15.4095", "CommandType=GETVAL", "Value=",
                                                          "Timeout=3000", "DirectIP=1"}));
    TMPollItem loaded;
    // A value other than -1 beforehand proves that loading sets -1 itself: 15.4095 is 0xF and
    // 0xFFF, together 0xFFFF, which is -1 in 16 signed bits.
    loaded.KYVID = 0x1050;
    loaded.LoadFromXML(&node);
    EXPECT_EQ(loaded.KYVID, -1);
}

TEST(MPollItem, SavedAndLoadedThroughAFile)
{
    TMPollItem item;
    item.NetworkID = "0A1B";
    item.NetworkName = "North";
    item.MasterPort = "localhost:55555:COM1";
    item.TargetID = "TYPE0abc";
    item.CommandType = 'E';
    item.KYVID = 0x1C0E;
    item.Value = "12";
    item.Timeout = 4500;
    item.DirectIP = false;
    TXMLFile file;
    item.SaveToXML(file.AddNode("PollItem"));
    // The top four bits stand before the dot and the low twelve after it: 0x1C0E gives 1 and
    // 0xC0E, which is 3086.
    EXPECT_EQ(file["PollItem"]->strGetAttribute("KYVID", ""), "1.3086");
    TXMLFile read;
    read.LoadFromText(file.strGetAsText());

    TMPollItem loaded;
    loaded.LoadFromXML(read["PollItem"]);
    EXPECT_EQ(loaded.NetworkID, "0A1B");
    EXPECT_EQ(loaded.NetworkName, "North");
    EXPECT_EQ(loaded.MasterPort, "localhost:55555:COM1");
    EXPECT_EQ(loaded.TargetID, "TYPE0abc");
    EXPECT_EQ(loaded.CommandType, 'E');
    EXPECT_EQ(loaded.KYVID, 0x1C0E);
    EXPECT_EQ(loaded.Value, "12");
    EXPECT_EQ(loaded.Timeout, 4500);
    EXPECT_FALSE(loaded.DirectIP);
}

TEST(MPollItem, LoadingReadsLinesAsTheyStand)
{
    const struct {
        const char* row;
        const char* name;
        const char* value;
        char commandType;
        int32_t timeout;
        // A missing line gives true, but a line that is present with the text true, 0 or 2 gives
        // false.
        bool directIP;
    } cases[] = {
        {"set request", "CommandType", "SETVAL", 'E', 3000, true},
        {"packet names compared exactly", "CommandType", "setval", 0, 3000, true},
        {"value kind", "CommandType", "VALUE", 'M', 3000, true},
        {"acknowledgement", "CommandType", "ACK", '"', 3000, true},
        {"unknown packet name", "CommandType", "UNKNOWN", 0, 3000, true},
        {"timeout no number", "Timeout", "soon", 0, 3000, true},
        {"timeout", "Timeout", "250", 0, 250, true},
        {"direct word true", "DirectIP", "true", 0, 3000, false},
        {"direct 0", "DirectIP", "0", 0, 3000, false},
        {"direct 2", "DirectIP", "2", 0, 3000, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row);
        TXMLNode node;
        // The node holds this one line, so each row also shows what the remaining fields become
        // when their lines are missing.
        node.AddAttribute(c.name, c.value);
        TMPollItem item;
        item.Timeout = 3000;
        item.LoadFromXML(&node);
        // A missing "CommandType" line gives the character 0 too.
        EXPECT_EQ(item.CommandType, c.commandType);
        EXPECT_EQ(item.Timeout, c.timeout);
        EXPECT_EQ(item.DirectIP, c.directIP);
    }
}

TEST(MPollItem, TargetTypeIsWrittenButNeverRead)
{
    TMPollItem item;
    item.TargetID = "TYPE1net";
    TXMLNode node;
    item.SaveToXML(&node);
    EXPECT_EQ(node.strGetAttribute("TargetType", ""), "Network");

    TXMLNode other;
    // The two lines disagree, System against a TYPE0 identifier, and loading still takes TargetID
    // as written.
    other.AddAttribute("TargetType", "System");
    other.AddAttribute("TargetID", "TYPE0modem");
    TMPollItem loaded;
    loaded.LoadFromXML(&other);
    EXPECT_EQ(loaded.TargetID, "TYPE0modem");
}

TEST(MPollItem, IdentifierThatIsNoNumberRaises)
{
    TXMLNode node;
    // The dot is in place but neither part is a number, which raises instead of giving -1.
    node.AddAttribute("KYVID", "x.y");
    TMPollItem item;
    EXPECT_THROW(item.LoadFromXML(&node), EConvertError);
}

} // namespace
