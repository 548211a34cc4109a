// The drawing panel's save data: the 29 settings lines, the icon and link lists, and what a
// loader does with data that GetSaveData never writes.
#include "DrawPanel.h"

#include "UiTestSupport.h"
#include "XMLFile.h"

#include <string>

namespace {

// Checks that a drawing panel written to an XML node and read into another panel keeps its
// settings, icons and links, and how loading treats values outside the usual ones. The tests write
// or hand-build a TXMLNode, pass it to SetSaveData and question the reading panel through its
// getters. One round trip also passes through TXMLFile text, so the values are parsed back from
// strings. Loading stores settings that the setters would refuse, but still clamps icon positions
// and drops links that lack an end.
class DrawPanelSaveData : public UiTest {
protected:
    static std::string Value(const TXMLNode& node, const std::string& name)
    {
        // The marker tells an attribute that was not written from one written empty.
        return node.strGetAttribute(name, "<missing>");
    }
};

TEST_F(DrawPanelSaveData, ADefaultPanelWrites29LinesAndEmptyLists)
{
    TDrawPanel panel;
    TXMLNode node;
    panel.GetSaveData(&node);
    ASSERT_EQ(node.u32GetAttributeCount(), 29u);
    EXPECT_EQ(node.Attributes.pGetAt(0)->Name, "BACKGROUND_COLOR");
    EXPECT_EQ(node.Attributes.pGetAt(28)->Name, "USE_BACKGROUND_IMAGE");
    // Colours are saved as decimal numbers: 16777215 is 0xFFFFFF and 32768 is 0x008000.
    const struct {
        const char* name;
        const char* value;
    } lines[] = {{"BACKGROUND_COLOR", "16777215"}, {"BACKPLANE_WIDTH", "2000"}, {"LINK_COLOR", "32768"},
                 {"VIRTUAL_BACKPLANE", "1"},       {"SHOW_AUTO_SCROLL_AREA", "0"}, {"LABEL_FONT_SIZE", "10"},
                 {"PATH_WIDTH", "6"},              {"ICON_LABEL_BG_TRANSPARENT", "1"}};
    for (const auto& line : lines)
        EXPECT_EQ(Value(node, line.name), line.value) << line.name;
    ASSERT_EQ(node.Nodes.u32GetCount(), 2u);
    EXPECT_EQ(node[0]->Name, "ICON_LIST");
    EXPECT_EQ(node[1]->Name, "LINK_LIST");
    EXPECT_EQ(node[0]->Nodes.u32GetCount() + node[1]->Nodes.u32GetCount(), 0u);
}

TEST_F(DrawPanelSaveData, IconsLinksAndSettingsComeBack)
{
    TDrawPanel written;
    written.CreateIcon("A", "Alpha", 120, 80, 3);
    written.CreateIcon("B", "", 400, 300, 0);
    written.CreateLink("A", "B", "-70 dBm");
    written.ChangeLinkColor("A", "B", clRed);
    written.SetColor_Path(clTeal);
    written.SetColor_Border(clBtnFace);
    TXMLNode node;
    written.GetSaveData(&node);
    EXPECT_EQ(Value(node, "BORDER_COLOR"), std::to_string(clBtnFace)); // negative: a system colour
    TXMLFile file; // and through the text form
    file.AddNode("DRAWING");
    written.GetSaveData(file[0u]);
    TXMLFile reread;
    reread.LoadFromText(file.strGetAsText());

    TDrawPanel read;
    int events = 0;
    read.OnIconCreated = [&](TDPIconObject*) { ++events; };
    read.OnLinkCreated = [&](TDPLinkObject*) { ++events; };
    read.SetSaveData(reread[0u]);
    // Loading is silent: the two handlers set above would have counted any icon or link that was
    // announced.
    EXPECT_EQ(events, 0);
    ASSERT_EQ(read.u32GetIconCount(), 2u);
    const TDPIconObject* a = read.GetIconObject("A");
    EXPECT_EQ(a->Label, "Alpha");
    EXPECT_EQ(a->Position, TPoint(120, 80));
    EXPECT_EQ(a->ImageIndex, 3);
    EXPECT_EQ(read.GetIconObject("B")->Position, TPoint(400, 300));
    TDPLinkObject* link = read.GetLinkObject("A", "B");
    ASSERT_NE(link, nullptr);
    EXPECT_EQ(link->Label, "-70 dBm");
    EXPECT_EQ(link->Color, clRed);
    // The link must point at the position inside the reading panel's own icon. With a copied
    // position it would stay behind when the icon moves.
    EXPECT_EQ(link->SourcePosition, &read.GetIconObject("A")->Position);
    EXPECT_EQ(read.Color_Path(), clTeal);
    EXPECT_EQ(read.Color_Border(), clBtnFace);
    read.Paint();
}

TEST_F(DrawPanelSaveData, LoadingGoesPastTheSettersRules)
{
    TXMLNode node;
    node.AddAttribute("LABEL_FONT_SIZE", "50");
    // 65537 is 0x10001, so the low 16 bits leave a width of 1, not the largest width.
    node.AddAttribute("LINK_WIDTH", "65537"); // 16 bits kept
    node.AddAttribute("PATH_WIDTH", "not a number");
    node.AddAttribute("BACKPLANE_WIDTH", "1200");
    node.AddAttribute("BACKPLANE_HEIGHT", "2500"); // no setter would take it: the bitmap stays
    node.AddAttribute("AUTO_FIX_ICON_POS", "7");
    TDrawPanel panel;
    panel.SetSaveData(&node);
    EXPECT_EQ(panel.LabelFontSize(), 50);
    EXPECT_EQ(panel.LineWidth_Link(), 1);
    // Text that is not a number leaves the path width at its default of 6.
    EXPECT_EQ(panel.LineWidth_Path(), 6);
    EXPECT_TRUE(panel.AutoFixIconPosition);
    EXPECT_EQ(panel.StoredBackPlaneWidth(), 1200);
    EXPECT_EQ(panel.StoredBackPlaneHeight(), 2500);
    EXPECT_EQ(panel.GetBackPlaneWidth(), 1200);
    // The stored height and the bitmap's height part here: 2500 is remembered while the bitmap
    // keeps 2000. The width of 1200 is acceptable, so both getters agree on it.
    EXPECT_EQ(panel.GetBackPlaneHeight(), 2000);
    EXPECT_EQ(panel.u32GetIconCount(), 0u); // no lists: nothing loaded
}

TEST_F(DrawPanelSaveData, LinksWithoutTheirIconsAreDropped)
{
    TXMLNode node;
    TXMLNode* icons = node.AddNode("ICON_LIST");
    TXMLNode* icon = icons->AddNode("SOMETHING"); // any element name is an icon
    icon->AddAttribute("ICON_NAME", "A");
    icon->AddAttribute("ICON_XPOS", "5000"); // kept whole on the back plane
    icons->AddNode("ICON_ITEM")->AddAttribute("ICON_NAME", "B");
    TXMLNode* links = node.AddNode("LINK_LIST");
    TXMLNode* kept = links->AddNode("LINK_ITEM");
    kept->AddAttribute("SOURCE_ICON_NAME", "A");
    kept->AddAttribute("TARGET_ICON_NAME", "B");
    TXMLNode* dangling = links->AddNode("LINK_ITEM");
    dangling->AddAttribute("SOURCE_ICON_NAME", "A");
    dangling->AddAttribute("TARGET_ICON_NAME", "X");

    TDrawPanel panel;
    panel.CreateIcon("X", "", 50, 50, 0); // loading adds to what is there...
    panel.DelIcon("X");                   // ...and X is gone before
    panel.SetSaveData(&node);
    EXPECT_EQ(panel.u32GetIconCount(), 2u);
    const int r = panel.GetMaxRadius();
    // The x of 5000 is clamped to 2000 - r. No y was given, and the icon ends at r, the smallest y
    // that keeps its circle on the plane.
    EXPECT_EQ(panel.GetIconObject("A")->Position, TPoint(2000 - r, r));
    ASSERT_EQ(panel.u32GetLinkCount(), 1u);
    EXPECT_EQ(panel.GetLinkObject("A", "B")->Label, ""); // no LINK_LABEL line
    EXPECT_FALSE(panel.LinkExists("A", "X"));
    panel.Paint();
}

} // namespace
