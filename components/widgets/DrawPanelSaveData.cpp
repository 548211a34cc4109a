// The drawing panel's settings, icons and links as value lines and elements of a line XML node.
#include "DrawPanel.h"

#include "DPThread.h"
#include "DebugTrace.h"
#include "XMLFile.h"

#include <QScrollBar>

#include <algorithm>

namespace {

const TXMLNode* FindChild(const TXMLNode* node, const std::string& name)
{
    for (uint32_t i = 0; i < node->Nodes.u32GetCount(); ++i)
        if ((*node)[i]->Name == name)
            return (*node)[i];
    return nullptr;
}

int32_t ReadInteger(const TXMLNode* node, const char* name, int32_t current)
{
    return TXMLNode::i32GetAttribute(node, name, std::to_string(current));
}

} // namespace

// One table serves writing and reading, so that the two keep the same lines in the same order.
template <class Self, class Visit>
void TDrawPanel::VisitSettings(Self& self, Visit&& visit)
{
    visit("BACKGROUND_COLOR", self.FColor_Background);
    visit("BORDER_COLOR", self.FColor_Border);
    visit("HILITE_COLOR", self.FColor_HiLite);
    visit("LINK_COLOR", self.FColor_Link);
    visit("PATH_COLOR", self.FColor_Path);
    visit("ICON_LABEL_COLOR", self.FColor_IconLabel);
    visit("ICON_LABEL_BG_COLOR", self.FColor_IconLabelBg);
    visit("LINK_LABEL_COLOR", self.FColor_LinkLabel);
    visit("LINK_LABEL_BG_COLOR", self.FColor_LinkLabelBg);
    visit("MULTI_SELECT_COLOR", self.FColor_MultiSelect);
    visit("BACKPLANE_WIDTH", self.FStoredWidth);
    visit("BACKPLANE_HEIGHT", self.FStoredHeight);
    visit("LINK_WIDTH", self.FLineWidth_Link);
    visit("HILITE_WIDTH", self.FLineWidth_HiLite);
    visit("PATH_WIDTH", self.FLineWidth_Path);
    visit("BORDER_WIDTH", self.FLineWidth_Border);
    visit("HILITE_DISTANCE", self.FHiLiteDistance);
    visit("LABEL_FONT_SIZE", self.FLabelFontSize);
    visit("PANEL_SCROLL_SPEED", self.FPanelScrollSpeed);
    visit("ARROW_SIZE", self.FArrowSize);
    visit("AUTO_SCROLL_WIDTH", self.FAutoScrollWidth);
    visit("FREE_LINE_WIDTH", self.FLineWidth_FreeLine);
    visit("MULTI_SELECT_WIDTH", self.FLineWidth_MultiSelect);
    visit("DRAW_PATH", self.bDrawPath);
    visit("SHOW_AUTO_SCROLL_AREA", self.FShowAutoScrollArea);
    visit("ICON_LABEL_BG_TRANSPARENT", self.FIconLabelBgTransparent);
    visit("VIRTUAL_BACKPLANE", self.FVirtualBackPlane);
    visit("AUTO_FIX_ICON_POS", self.AutoFixIconPosition);
    visit("USE_BACKGROUND_IMAGE", self.FUseBackgroundImage);
}

void TDrawPanel::GetSaveData(TXMLNode* node) const
{
    VisitSettings(*this, [node](const char* name, const auto& value) {
        node->AddAttribute(name, std::to_string(static_cast<int32_t>(value)));
    });
    Icons.GetSaveData(node);
    Links.GetSaveData(node);
}

void TDrawPanel::SetSaveData(const TXMLNode* node)
{
    // Straight into the fields, past the setters' rules; 16-bit values keep their lower bits.
    VisitSettings(*this, [node](const char* name, auto& value) {
        using T = std::remove_reference_t<decltype(value)>;
        const int32_t read = ReadInteger(node, name, static_cast<int32_t>(value));
        if constexpr (std::is_same_v<T, bool>)
            value = read != 0;
        else
            value = static_cast<T>(read);
    });
    // A size the setters would take also sizes the bitmap.
    const bool widthFits = FStoredWidth >= width() && FStoredWidth <= kMaxBackPlaneSize;
    const bool heightFits = FStoredHeight >= height() && FStoredHeight <= kMaxBackPlaneSize;
    if (FVirtualBackPlane && (widthFits || heightFits))
        vResizeBackPlane(widthFits ? FStoredWidth : BackPlane.width(), heightFits ? FStoredHeight : BackPlane.height());
    vSetPanelScrollSpeed(FPanelScrollSpeed);
    vLayoutScrollBars();

    if (const TXMLNode* icons = FindChild(node, "ICON_LIST")) {
        const uint32_t before = Icons.u32GetCount();
        Icons.SetSaveData(icons);
        // A position from a file may be any number: a loaded icon is kept on the back plane.
        for (uint32_t i = before; i < Icons.u32GetCount(); ++i) {
            TPoint& p = Icons.GetIconObjectByIndex(i)->Position;
            p = KeptOnPlane(p);
        }
    }
    if (const TXMLNode* links = FindChild(node, "LINK_LIST"))
        Links.SetSaveData(links);
    for (const std::string& key : Links.vAttachToIcons(Icons))
        DebugPrint("TDrawPanel::SetSaveData: link " + key + " names a missing icon and is dropped");
    if (Icons.u32GetCount() > 0)
        ScrollThread->Resume();
    vInvalidate();
}
