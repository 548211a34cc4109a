#pragma once
// The network drawing control: named icons and directed, labelled links on a back plane that may
// be larger than the control and is then scrolled with two scroll bars. Hosts create, change and
// delete icons and links, select them, show a path through icons, and hear of what happens
// through the events below; the user selects, drags and links with the mouse.
//
// Everything is drawn into the back plane image first; a paint copies the visible part in one
// step. Operations that change what is shown ask for a repaint (an update), so a host that builds
// two thousand icons paints once; Paint() paints at once.
//
// Main thread only. Events are called only when set; a handler may call any operation of the
// panel, also one that deletes the object it was given: the panel walks copies of its lists
// and selection while it fires, and skips what a handler removed. Objects and name lists handed
// out stay owned by the panel.
#include "DrawPanelObjects.h"

#include "Canvas.h"
#include "Color.h"
#include "Point.h"
#include "ShiftState.h"

#include <QImage>
#include <QRegion>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class QMenu;
class QScrollBar;
class TDPThread;
class TImageList;
class TXMLNode;

class TDrawPanel : public QWidget {
public:
    explicit TDrawPanel(QWidget* parent = nullptr);
    ~TDrawPanel() override;

    // --- icons
    // Both coordinates negative: the centre of the visible area; otherwise each is kept R away
    // from the back plane's edges. No check for an existing name (see IconExists).
    void CreateIcon(const std::string& name, const std::string& label, TPoint position, int imageIndex);
    void CreateIcon(const std::string& name, const std::string& label, int x, int y, int imageIndex);
    // Deletes the icon's links (AfterLinkDelete each), then the icon (AfterIconDelete).
    void DelIcon(const std::string& name);
    // The same for every selected icon; empties the selection.
    void DelActiveIcon();
    bool IconExists(const std::string& name) const { return Icons.IconExists(name); }
    // Null for an empty name or one that no icon has.
    TDPIconObject* GetIconObject(const std::string& name) const;
    TDPIconObject* GetIconObjectByIndex(uint32_t index) const { return Icons.GetIconObjectByIndex(index); }
    uint32_t u32GetIconCount() const { return Icons.u32GetCount(); }
    // The first icon in list order whose hit box holds the point, "0" when none does.
    std::string strGetIconName(int x, int y) const;
    TDPIconObject* pGetIconObject(int x, int y) const;
    // Hit box: twice the icon picture's size around the centre, border excluded.
    bool bCheckIconPos(TPoint point, TPoint centre) const;
    bool bCheckIconPos(int x, int y) const;
    TStringList* pGetIconNameList() { return Icons.pGetIconNameList(); }
    // R: how far icons keep from the edges, where links end and where labels sit.
    int GetMaxRadius() const;
    // The one rule that keeps an icon on the drawing area: each coordinate of the position taken
    // within R .. the back plane's size (stored or drawn, the smaller) − R, so that the whole
    // icon with its highlight lies on the plane.
    TPoint KeptOnPlane(TPoint position) const;

    // --- links
    // False (and nothing added) unless both icons exist; an existing pair stays as it is.
    bool CreateLink(const std::string& source, const std::string& target, const std::string& label);
    void DelLink(const std::string& source, const std::string& target);
    void DelActiveLink();
    bool LinkExists(const std::string& source, const std::string& target) const;
    // Null when either name is empty or there is no such link.
    TDPLinkObject* GetLinkObject(const std::string& source, const std::string& target) const;
    TDPLinkObject* GetLinkObjectByIndex(uint32_t index) const { return Links.GetLinkObjectByIndex(index); }
    uint32_t u32GetLinkCount() const { return Links.u32GetCount(); }
    // Where the panel draws the label of an icon (moved whole onto the back plane) and of a link,
    // in back plane coordinates at the label font.
    QRect IconLabelRect(const TDPIconObject& icon) const;
    QRect LinkLabelRect(const TDPLinkObject& link) const;
    // The first link whose label rectangle strictly holds the point.
    TDPLinkObject* pGetLinkObject(int x, int y) const;
    bool bCheckLinkPos(int x, int y) const { return pGetLinkObject(x, y) != nullptr; }
    TStringList* pGetLinkNameList() { return Links.pGetLinkNameList(); }
    TStringList* pGetLinkSourceNameList() { return Links.pGetLinkSourceNameList(); }
    TStringList* pGetLinkTargetNameList() { return Links.pGetLinkTargetNameList(); }
    void ChangeLinkColor(const std::string& source, const std::string& target, TColor color);
    void ChangeLinkColor(const std::string& source, const std::string& target, uint8_t red, uint8_t green,
                         uint8_t blue);
    void ChangeActiveLinkColor(TColor color);
    void ChangeActiveLinkColor(uint8_t red, uint8_t green, uint8_t blue);

    // --- selection (no repaint, no event)
    // The topmost icon under the point becomes the only selected one (or none).
    void vSetActiveIcon(int x, int y);
    void vSetActiveIcon(const std::string& name);
    void SetActiveIcon(const std::string& name) { vSetActiveIcon(name); }
    // Drops the icon state but keeps ActiveIconsList; the link whose label holds the point
    // becomes active.
    void vSetActiveLink(int x, int y);
    void vSetActiveLink(const std::string& source, const std::string& target);
    // Selects, in list order, the icons strictly inside the rectangle of the two corners.
    void vGroupSelectIcons(TPoint corner1, TPoint corner2);
    uint32_t u32GetActiveIconCount() const { return static_cast<uint32_t>(ActiveIconsList.Count()); }
    // Run after every change of ActiveIconsList: the active icon is its last entry.
    void vActiveIconsListOnChange();

    // --- drawing area
    // Deletes every link and icon without events and drops selection, path and free line.
    void Clear();
    // Shows a path through the named icons (null: an empty path, no repaint).
    void DrawPath(const TStringList* names);
    // Ignored below the control's size or above 2000; without a virtual back plane the
    // control's own size is taken. Icons beyond the new edge are moved inside.
    void vSetBackPlaneWidth(int width);
    void vSetBackPlaneHeight(int height);
    void vSetVirtualBackPlane(bool virtualBackPlane);
    int i32GetBackPlaneWidth() const { return BackPlane.width(); }
    int i32GetBackPlaneHeight() const { return BackPlane.height(); }
    int GetBackPlaneWidth() const { return BackPlane.width(); }
    int GetBackPlaneHeight() const { return BackPlane.height(); }
    // A width of 0 is taken as 1; the path stays at least 2 wider than links.
    void vSetLinkWidth(uint16_t width);
    // Taken only when wider than links + 2.
    void vSetPathWidth(uint16_t width);
    void vSetPanelScrollSpeed(uint16_t speed);
    // Kept within 9..30.
    void vSetLabelFontSize(uint16_t size);
    void vScrollBarOnChange() { vInvalidate(); }
    // Raises Exception when the file cannot be read; the previous image stays.
    void LoadBackgroundImage(const std::string& fileName);
    void ClearBackgroundImage();
    // The whole back plane, drawn afresh, or the visible part; the format follows the file's
    // extension (BMP when it names none Qt writes). Raises Exception when writing fails; the
    // file is replaced whole or not at all.
    void SaveDrawPanelAs(const std::string& fileName);
    void SaveVisibleDrawPanelAs(const std::string& fileName);

    TPoint GetMousePosOnBackPlane() const { return MousePosOnBackPlane; }
    TPoint GetMousePosOnParentPlane() const { return MousePosOnParentPlane; }
    TShiftState GetShiftStateOnParentPlane() const { return ShiftStateOnParentPlane; }

    void vDoOnIconCreated(TDPIconObject* icon);
    void vDoAfterIconDelete(const std::string& name);
    void vDoOnLinkCreated(TDPLinkObject* link);
    void vDoAfterLinkDelete(const std::string& source, const std::string& target);

    // Settings, icons and links into node, and back (adding to what is shown).
    void GetSaveData(TXMLNode* node) const;
    // Missing list elements load nothing; a loaded link whose icons are missing is dropped.
    void SetSaveData(const TXMLNode* node);

    // --- painting
    // Draws at once (the public repaint hosts call after writing icon or link members).
    void Paint();
    // Draws the visible part of the back plane.
    void vDraw();
    void vClearBackPlane();
    void vDefaultIconPicture();
    void vClearBitmap(QImage& bitmap) const;
    void vClearPicture(QImage& picture) const { vClearBitmap(picture); }
    // The point at distance r from p1 toward p2.
    static TPoint CountRPos(TPoint p1, TPoint p2, int r);
    // The arrow head at p1 of a line from p2, into ArrowTip, ArrowWing1 and ArrowWing2.
    void vCountArrowPoints(TPoint p1, TPoint p2, int r);

    const QImage& BackPlanePicture() const { return BackPlane; }
    const QImage& IconPictureImage() const { return IconPicture; }
    int HorzPosition() const;
    int VertPosition() const;
    QScrollBar* HorzScrollBar = nullptr;
    QScrollBar* VertScrollBar = nullptr;

    // --- properties
    TColor Color_Background() const { return FColor_Background; }
    void SetColor_Background(TColor color) { Store(FColor_Background, color); }
    TColor Color_Border() const { return FColor_Border; }
    void SetColor_Border(TColor color) { Store(FColor_Border, color); }
    TColor Color_HiLite() const { return FColor_HiLite; }
    void SetColor_HiLite(TColor color) { Store(FColor_HiLite, color); }
    TColor Color_Link() const { return FColor_Link; }
    void SetColor_Link(TColor color) { Store(FColor_Link, color); }
    TColor Color_Path() const { return FColor_Path; }
    void SetColor_Path(TColor color) { Store(FColor_Path, color); }
    TColor Color_IconLabel() const { return FColor_IconLabel; }
    void SetColor_IconLabel(TColor color) { Store(FColor_IconLabel, color); }
    TColor Color_IconLabelBg() const { return FColor_IconLabelBg; }
    void SetColor_IconLabelBg(TColor color) { Store(FColor_IconLabelBg, color); }
    TColor Color_LinkLabel() const { return FColor_LinkLabel; }
    void SetColor_LinkLabel(TColor color) { Store(FColor_LinkLabel, color); }
    TColor Color_LinkLabelBg() const { return FColor_LinkLabelBg; }
    void SetColor_LinkLabelBg(TColor color) { Store(FColor_LinkLabelBg, color); }
    TColor Color_MultiSelect() const { return FColor_MultiSelect; }
    void SetColor_MultiSelect(TColor color) { Store(FColor_MultiSelect, color); }
    int BackPlane_Width() const { return BackPlane.width(); }
    int BackPlane_Height() const { return BackPlane.height(); }
    uint16_t LineWidth_Link() const { return FLineWidth_Link; }
    uint16_t LineWidth_HiLite() const { return FLineWidth_HiLite; }
    void SetLineWidth_HiLite(uint16_t width) { Store(FLineWidth_HiLite, width); }
    uint16_t LineWidth_Path() const { return FLineWidth_Path; }
    uint16_t LineWidth_Border() const { return FLineWidth_Border; }
    void SetLineWidth_Border(uint16_t width) { Store(FLineWidth_Border, width); }
    uint16_t LineWidth_FreeLine() const { return FLineWidth_FreeLine; }
    void SetLineWidth_FreeLine(uint16_t width) { Store(FLineWidth_FreeLine, width); }
    uint16_t LineWidth_MultiSelect() const { return FLineWidth_MultiSelect; }
    void SetLineWidth_MultiSelect(uint16_t width) { Store(FLineWidth_MultiSelect, width); }
    uint16_t HiLiteDistance() const { return FHiLiteDistance; }
    void SetHiLiteDistance(uint16_t distance) { Store(FHiLiteDistance, distance); }
    uint16_t LabelFontSize() const { return FLabelFontSize; }
    uint16_t PanelScrollSpeed() const { return FPanelScrollSpeed; }
    uint16_t ArrowSize() const { return FArrowSize; }
    void SetArrowSize(uint16_t size) { Store(FArrowSize, size); }
    uint16_t AutoScrollWidth() const { return FAutoScrollWidth; }
    void SetAutoScrollWidth(uint16_t width) { Store(FAutoScrollWidth, width); }
    bool ShowAutoScrollArea() const { return FShowAutoScrollArea; }
    void SetShowAutoScrollArea(bool show) { Store(FShowAutoScrollArea, show); }
    bool IconLabelBgTransparent() const { return FIconLabelBgTransparent; }
    void SetIconLabelBgTransparent(bool transparent) { Store(FIconLabelBgTransparent, transparent); }
    bool VirtualBackPlane() const { return FVirtualBackPlane; }
    bool UseBackgroundImage() const { return FUseBackgroundImage; }
    // Stored back plane size: new and auto-fixed icons are kept inside it.
    int StoredBackPlaneWidth() const { return FStoredWidth; }
    int StoredBackPlaneHeight() const { return FStoredHeight; }

    bool AutoFixIconPosition = false;
    QMenu* IconPopupMenu = nullptr;
    QMenu* LinkPopupMenu = nullptr;
    // Host-owned; null draws the default icon.
    TImageList* IconImageList = nullptr;

    // --- events
    std::function<void(TDrawPanel*)> OnIconActive;
    std::function<void(TDrawPanel*)> OnLinkActive;
    std::function<void(TDPIconObject*)> OnIconDoubleClicked;
    std::function<void(TDPLinkObject*)> OnLinkDoubleClicked;
    std::function<void(TDPIconObject*)> OnIconCreated;
    std::function<void(const std::string&)> AfterIconDelete;
    std::function<void(TDPLinkObject*)> OnLinkCreated;
    std::function<void(const std::string&, const std::string&)> AfterLinkDelete;
    std::function<void(TDPIconObject*)> FixedIconPosition;
    std::function<void(TDrawPanel*, Qt::MouseButton, TShiftState, int, int)> OnMouseDown;
    std::function<void(TDrawPanel*, Qt::MouseButton, TShiftState, int, int)> OnMouseUp;

    // --- state the hosts read (and bDrawFreeLine, which they set). ActiveIconsList holds only
    // names of existing icons; change it only through the operations above.
    TStringList ActiveIconsList;
    TActiveIconInfo ActiveIcon;
    TDPIconObject* ActiveIconObject = nullptr;
    bool bIconActive = false;
    TActiveLinkInfo ActiveLink;
    TDPLinkObject* ActiveLinkObject = nullptr;
    bool bLinkActive = false;
    bool bDrawFreeLine = false;
    bool bDrawPath = false;
    TStringList PathList;
    bool bMultiSelect = false;
    TPoint MultiSelectStart;
    TPoint MultiSelectEnd;
    bool bGroupDrag = false;
    TPoint GroupDragLast;
    bool bDoubleClicked = false;
    TPoint ArrowTip;
    TPoint ArrowWing1;
    TPoint ArrowWing2;

    // The mouse, as the window system reports it (X, Y in the control's own coordinates).
    void MouseDown(Qt::MouseButton button, TShiftState shift, int x, int y);
    void MouseMove(TShiftState shift, int x, int y);
    void MouseUp(Qt::MouseButton button, TShiftState shift, int x, int y);
    void DblClick();

    // The auto-scroll steps; owned, stopped with the panel.
    std::unique_ptr<TDPThread> ScrollThread;

    static constexpr int kMaxBackPlaneSize = 2000;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    // One table of the 29 settings serves writing (const) and reading.
    template <class Self, class Visit>
    static void VisitSettings(Self& self, Visit&& visit);
    void vStoreMouse(const TShiftState& shift, int x, int y);
    void vDragActiveIcon(TPoint point);
    void vDragGroup(TPoint point);
    void vLinkSelectionTo(TPoint point);
    void vFireReleaseEvents(Qt::MouseButton button, TPoint point);
    void vBringIntoView(TDPIconObject& icon);
    // Resumes the auto-scroll while icons exist, suspends it otherwise.
    void vWatchIcons();
    template <class T>
    void Store(T& field, T value)
    {
        field = value;
        vInvalidate();
    }
    // Asks for a repaint of the drawing: the scroll bars over it need none for that (their own
    // changes repaint them), and repainting them with every frame would cost more than the frame.
    void vInvalidate();
    QRegion DrawingRegion() const;
    void vLayoutScrollBars();
    void vResizeBackPlane(int width, int height);
    // Moves icons beyond the new edges inside them.
    void vAfterBackPlaneSize();
    void vClearSelectionState();
    void vActivateLink(TDPLinkObject* link);
    bool bSelectable(const TDPIconObject* icon) const { return !icon->Name.empty(); }
    int IndexOfActiveName(const std::string& name) const;
    QFont LabelFont() const;
    // The top-left corner of a text of that extent at origin, moved so that the text lies whole
    // on the back plane.
    TPoint InsidePlane(TPoint origin, QSize extent) const;
    // The icon's label of that extent where it is drawn.
    QRect IconLabelAt(const TDPIconObject& icon, QSize extent) const;
    void vPrepareIconPicture(int imageIndex);
    // Draws what lies in area of the back plane; the icons moved back inside it are reported
    // after the frame is drawn.
    void vDrawArea(const QRect& area);
    void vDrawPath(TCanvas& canvas, const QRect& area, int r);
    void vDrawLinks(TCanvas& canvas, const QRect& area, int r);
    void vDrawIcons(TCanvas& canvas, const QRect& area);
    std::vector<TDPIconObject*> FixIconPositions();
    void vSaveImage(const QImage& image, const std::string& fileName, const char* method) const;

    TDPIconObjectList Icons;
    TDPLinkObjectList Links;
    QImage BackPlane;
    QImage IconPicture;
    QImage BackgroundImage;
    TPoint MousePosOnBackPlane;
    TPoint MousePosOnParentPlane;
    TShiftState ShiftStateOnParentPlane;
    bool bPainting = false;
    TTextLayoutCache labelTexts_;

    TColor FColor_Background = clWhite;
    TColor FColor_Border = clBlack;
    TColor FColor_HiLite = clBlue;
    TColor FColor_Link = clGreen;
    TColor FColor_Path = clRed;
    TColor FColor_IconLabel = clBlack;
    TColor FColor_IconLabelBg = clYellow;
    TColor FColor_LinkLabel = clRed;
    TColor FColor_LinkLabelBg = clYellow;
    TColor FColor_MultiSelect = clBlack;
    int FStoredWidth = 2000;
    int FStoredHeight = 2000;
    uint16_t FLineWidth_Link = 2;
    uint16_t FLineWidth_HiLite = 2;
    uint16_t FLineWidth_Path = 6;
    uint16_t FLineWidth_Border = 2;
    uint16_t FLineWidth_FreeLine = 1;
    uint16_t FLineWidth_MultiSelect = 1;
    uint16_t FHiLiteDistance = 1;
    uint16_t FLabelFontSize = 10;
    uint16_t FPanelScrollSpeed = 10;
    uint16_t FArrowSize = 20;
    uint16_t FAutoScrollWidth = 50;
    bool FShowAutoScrollArea = false;
    bool FIconLabelBgTransparent = true;
    bool FVirtualBackPlane = true;
    bool FUseBackgroundImage = false;
};
