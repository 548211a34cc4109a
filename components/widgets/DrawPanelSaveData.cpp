// The drawing panel's settings, icons and links as value lines and elements of a line XML node.
#include "DrawPanel.h"

#include "DPThread.h"
#include "DebugTrace.h"
#include "XMLFile.h"

#include <QScrollBar>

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
template <class Visit>
void TDrawPanel::VisitSettings(Visit&& visit)
{
    visit("BACKGROUND_COLOR", FColor_Background);
    visit("BORDER_COLOR", FColor_Border);
    visit("HILITE_COLOR", FColor_HiLite);
    visit("LINK_COLOR", FColor_Link);
    visit("PATH_COLOR", FColor_Path);
    visit("ICON_LABEL_COLOR", FColor_IconLabel);
    visit("ICON_LABEL_BG_COLOR", FColor_IconLabelBg);
    visit("LINK_LABEL_COLOR", FColor_LinkLabel);
    visit("LINK_LABEL_BG_COLOR", FColor_LinkLabelBg);
    visit("MULTI_SELECT_COLOR", FColor_MultiSelect);
    visit("BACKPLANE_WIDTH", FStoredWidth);
    visit("BACKPLANE_HEIGHT", FStoredHeight);
    visit("LINK_WIDTH", FLineWidth_Link);
    visit("HILITE_WIDTH", FLineWidth_HiLite);
    visit("PATH_WIDTH", FLineWidth_Path);
    visit("BORDER_WIDTH", FLineWidth_Border);
    visit("HILITE_DISTANCE", FHiLiteDistance);
    visit("LABEL_FONT_SIZE", FLabelFontSize);
    visit("PANEL_SCROLL_SPEED", FPanelScrollSpeed);
    visit("ARROW_SIZE", FArrowSize);
    visit("AUTO_SCROLL_WIDTH", FAutoScrollWidth);
    visit("FREE_LINE_WIDTH", FLineWidth_FreeLine);
    visit("MULTI_SELECT_WIDTH", FLineWidth_MultiSelect);
    visit("DRAW_PATH", bDrawPath);
    visit("SHOW_AUTO_SCROLL_AREA", FShowAutoScrollArea);
    visit("ICON_LABEL_BG_TRANSPARENT", FIconLabelBgTransparent);
    visit("VIRTUAL_BACKPLANE", FVirtualBackPlane);
    visit("AUTO_FIX_ICON_POS", AutoFixIconPosition);
    visit("USE_BACKGROUND_IMAGE", FUseBackgroundImage);
}

void TDrawPanel::GetSaveData(TXMLNode* node) const
{
    const_cast<TDrawPanel*>(this)->VisitSettings([node](const char* name, auto& value) {
        node->AddAttribute(name, std::to_string(static_cast<int32_t>(value)));
    });
    Icons.GetSaveData(node);
    Links.GetSaveData(node);
}

void TDrawPanel::SetSaveData(const TXMLNode* node)
{
    // Straight into the fields, past the setters' rules; 16-bit values keep their lower bits.
    VisitSettings([node](const char* name, auto& value) {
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

    if (const TXMLNode* icons = FindChild(node, "ICON_LIST"))
        Icons.SetSaveData(icons);
    if (const TXMLNode* links = FindChild(node, "LINK_LIST"))
        Links.SetSaveData(links);
    for (const std::string& key : Links.vAttachToIcons(Icons))
        DebugPrint("TDrawPanel::SetSaveData: link " + key + " names a missing icon and is dropped");
    if (Icons.u32GetCount() > 0)
        ScrollThread->Resume();
    vInvalidate();
}
