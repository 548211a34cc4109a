/*
 * Keeps the panel's icons and links, the selection among them and the off-screen back plane, of
 * which the scroll bars choose the part on view. Calls change the lists or sizes and then ask for
 * a repaint. The lists report creations and deletions through callbacks, which put the selection
 * in order before the owner's handler runs. ActiveIconsList holds the names of the selected icons;
 * vActiveIconsListOnChange derives the flag, the copy and the object pointer from it and has to
 * follow a change. Links point into the icons' positions, so an icon's links must go before the
 * icon.
 */
#include "DrawPanel.h"

#include "AtomicFile.h"
#include "DPThread.h"
#include "Exception.h"
#include "ImageList.h"
#include "Latin1.h"

#include <QBuffer>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <QProxyStyle>
#include <QScrollBar>
#include <QStyleOptionComplex>

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace {

const QColor kThumbColor(128, 128, 128);

std::string Failure(const std::string& what, const char* method)
{
    return "Exception Error => " + what + " => [TDrawPanel::" + method + "]";
}

// The panel's scroll bars draw their thumb darker than its track: the style's own light thumb on
// a grey track reads as a thumb at the far end of the bar.
class TScrollBarStyle : public QProxyStyle {
public:
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                            const QWidget* widget) const override
    {
        // The style paints first, so that the dark rectangle lies over its own thumb.
        QProxyStyle::drawComplexControl(control, option, painter, widget);
        if (control != CC_ScrollBar)
            return;
        // The inset leaves a rim of the style's thumb visible: 16 pixels across become 12. A thumb
        // of 4 pixels or less becomes empty and keeps the style's look.
        const QRect thumb = subControlRect(control, option, SC_ScrollBarSlider, widget).adjusted(2, 2, -2, -2);
        if (thumb.isEmpty())
            return;
        // The painter belongs to the caller, so its pen and brush are put back afterwards.
        painter->save();
        painter->setPen(Qt::NoPen);
        painter->setBrush(kThumbColor);
        painter->drawRect(thumb);
        painter->restore();
    }
};

QStyle* ScrollBarStyle()
{
    // Shared by every panel for the life of the program, so that no bar outlives its style.
    static QStyle* const style = new TScrollBarStyle;
    return style;
}

} // namespace

TDrawPanel::TDrawPanel(QWidget* parent) : QWidget(parent)
{
    // Qt no longer erases the widget before a paint event, so painting has to cover the whole
    // exposed area.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setCursor(Qt::CrossCursor);
    // Move events then arrive with no button held as well.
    setMouseTracking(true);
    HorzScrollBar = new QScrollBar(Qt::Horizontal, this);
    VertScrollBar = new QScrollBar(Qt::Vertical, this);
    for (QScrollBar* bar : {HorzScrollBar, VertScrollBar}) {
        bar->setObjectName(bar == HorzScrollBar ? "HorzScrollBar" : "VertScrollBar");
        bar->setSingleStep(FPanelScrollSpeed);
        bar->setStyle(ScrollBarStyle());
        connect(bar, &QScrollBar::valueChanged, this, [this] { vScrollBarOnChange(); });
    }
    Icons.OnItemCreated = [this](TDPIconObject* icon) { vDoOnIconCreated(icon); };
    Icons.AfterItemDelete = [this](const std::string& name) { vDoAfterIconDelete(name); };
    Links.OnItemCreated = [this](TDPLinkObject* link) { vDoOnLinkCreated(link); };
    Links.AfterItemDelete = [this](const std::string& source, const std::string& target) {
        vDoAfterLinkDelete(source, target);
    };
    BackPlane = QImage(kMaxBackPlaneSize, kMaxBackPlaneSize, QImage::Format_RGB32);
    // A new QImage has uninitialised pixels, so it is cleared before use.
    vClearBitmap(BackPlane);
    vDefaultIconPicture();
    resize(300, 300);
    vLayoutScrollBars();
    // Made last, since its constructor already reads the panel's scroll speed. Until here
    // ScrollThread is null, which vSetPanelScrollSpeed allows for but vWatchIcons and Clear do
    // not.
    ScrollThread = std::make_unique<TDPThread>(this);
}

TDrawPanel::~TDrawPanel()
{
    // The timer goes first, so that no further step can reach a panel that is being taken apart.
    ScrollThread.reset();
    // The lists go without events: nobody may hear of deletions from a panel being destroyed.
    Icons.OnItemCreated = nullptr;
    Icons.AfterItemDelete = nullptr;
    Links.OnItemCreated = nullptr;
    Links.AfterItemDelete = nullptr;
    Links.Clear();
    Icons.Clear();
}

// --- icons ----------------------------------------------------------------------------------------

void TDrawPanel::CreateIcon(const std::string& name, const std::string& label, TPoint position, int imageIndex)
{
    if (IconImageList != nullptr)
        vPrepareIconPicture(imageIndex);
    // Two negative coordinates mean that no place is given, and the icon goes to the middle of the
    // part on view: scrolled to 200 in a panel 300 wide, X becomes 350. With just one negative, as
    // in (-5, 80), the position is moved onto the plane instead.
    const TPoint placed = position.X < 0 && position.Y < 0
                              ? TPoint(HorzPosition() + width() / 2, VertPosition() + height() / 2)
                              : KeptOnPlane(position);
    Icons.CreateIcon(name, label, placed, imageIndex);
    vWatchIcons();
    vInvalidate();
}

void TDrawPanel::CreateIcon(const std::string& name, const std::string& label, int x, int y, int imageIndex)
{
    CreateIcon(name, label, TPoint(x, y), imageIndex);
}

int TDrawPanel::IndexOfActiveName(const std::string& name) const
{
    for (int i = 0; i < ActiveIconsList.Count(); ++i)
        if (ActiveIconsList[i] == name)
            return i;
    return -1;
}

void TDrawPanel::DelIcon(const std::string& name)
{
    if (!Icons.IconExists(name))
        return;
    // A copy, because the caller may pass a reference to the icon's own Name or to an entry of
    // ActiveIconsList, and both can vanish below.
    const std::string icon = name;
    const int selected = IndexOfActiveName(icon);
    // The icon leaves the selection before it is deleted, so ActiveIconObject does not point at it
    // when the handlers run.
    if (selected >= 0) {
        ActiveIconsList.Delete(selected);
        vActiveIconsListOnChange();
    }
    Links.DelIconLinks(icon);
    Icons.DelIcon(icon);
    vWatchIcons();
    vInvalidate();
}

void TDrawPanel::DelActiveIcon()
{
    if (!bIconActive)
        return;
    // Handlers may delete icons of the selection meanwhile: walk a copy, skip what is gone.
    const std::vector<std::string> selected(ActiveIconsList.begin(), ActiveIconsList.end());
    for (const std::string& name : selected) {
        if (!Icons.IconExists(name))
            continue;
        Links.DelIconLinks(name);
        Icons.DelIcon(name);
    }
    // Also drops whatever a handler selected while the icons were being deleted.
    ActiveIconsList.Clear();
    vActiveIconsListOnChange();
    vWatchIcons();
    vInvalidate();
}

void TDrawPanel::vWatchIcons()
{
    if (Icons.u32GetCount() > 0)
        ScrollThread->Resume();
    else
        ScrollThread->Suspend();
}

TDPIconObject* TDrawPanel::GetIconObject(const std::string& name) const
{
    return name.empty() ? nullptr : Icons.GetIconObject(name);
}

// The area reaches one full picture size to each side of the centre, bounds excluded: a picture 32
// wide centred at 100 is hit from 69 to 131.
bool TDrawPanel::bCheckIconPos(TPoint point, TPoint centre) const
{
    // In 64 bits: an icon may stand anywhere an int reaches.
    const int64_t w = IconPicture.width();
    const int64_t h = IconPicture.height();
    const int64_t x = point.X;
    const int64_t y = point.Y;
    return centre.X - w < x && x < centre.X + w && centre.Y - h < y && y < centre.Y + h;
}

// The text "0" stands for no icon, and pGetIconObject and the coordinate form of bCheckIconPos
// rely on it; an icon of that name would count as none. Where icons overlap, the first in the list
// wins.
std::string TDrawPanel::strGetIconName(int x, int y) const
{
    for (uint32_t i = 0; i < Icons.u32GetCount(); ++i) {
        const TDPIconObject* icon = Icons.GetIconObjectByIndex(i);
        if (bCheckIconPos(TPoint(x, y), icon->Position))
            return icon->Name;
    }
    return "0";
}

TDPIconObject* TDrawPanel::pGetIconObject(int x, int y) const
{
    const std::string name = strGetIconName(x, y);
    return name == "0" ? nullptr : Icons.GetIconObject(name);
}

bool TDrawPanel::bCheckIconPos(int x, int y) const
{
    return strGetIconName(x, y) != "0";
}

TPoint TDrawPanel::KeptOnPlane(TPoint position) const
{
    const int r = GetMaxRadius();
    // The stored size and the image's size can differ; the smaller one counts.
    const int width = std::min(FStoredWidth, BackPlane.width());
    const int height = std::min(FStoredHeight, BackPlane.height());
    // With width 1000 and r 50, X 980 becomes 950 and X 10 becomes 50. The lower bound is applied
    // last, so on a plane only 80 wide X ends at 50 rather than at 30.
    return TPoint(std::max(std::min(position.X, width - r), r), std::max(std::min(position.Y, height - r), r));
}

// The room an icon needs around its centre: half the picture's diagonal, rounded up, plus font
// size, highlight distance and highlight line. A 32 by 32 picture gives 23, and with 10, 3 and 2
// for the others the result is 38.
int TDrawPanel::GetMaxRadius() const
{
    const double halfWidth = IconPicture.width() / 2;
    const double halfHeight = IconPicture.height() / 2;
    return FLabelFontSize + FHiLiteDistance + FLineWidth_HiLite +
           static_cast<int>(std::ceil(std::sqrt(halfWidth * halfWidth + halfHeight * halfHeight)));
}

// --- links ----------------------------------------------------------------------------------------

bool TDrawPanel::CreateLink(const std::string& source, const std::string& target, const std::string& label)
{
    TDPIconObject* sourceIcon = Icons.GetIconObject(source);
    TDPIconObject* targetIcon = Icons.GetIconObject(target);
    const bool bothExist = sourceIcon != nullptr && targetIcon != nullptr;
    // The link gets the addresses of both positions, not copies. Moving an icon therefore moves
    // the link's end without further work, but the icon must outlive the link.
    if (bothExist)
        Links.CreateLink(source, target, label, &sourceIcon->Position, &targetIcon->Position, FColor_Link);
    vInvalidate();
    return bothExist;
}

void TDrawPanel::DelLink(const std::string& source, const std::string& target)
{
    if (!Links.LinkExists(source, target))
        return;
    Links.DelLink(source, target);
    vInvalidate();
}

void TDrawPanel::DelActiveLink()
{
    if (!bLinkActive)
        return;
    // Copied because the deletion leads to vDoAfterLinkDelete, which clears ActiveLink; names
    // passed straight from there could be emptied during the call.
    const std::string source = ActiveLink.SourceName;
    const std::string target = ActiveLink.TargetName;
    Links.DelLink(source, target);
    ActiveLink.Clear();
    ActiveLinkObject = nullptr;
    bLinkActive = false;
    vInvalidate();
}

bool TDrawPanel::LinkExists(const std::string& source, const std::string& target) const
{
    return Links.LinkExists(source, target);
}

TDPLinkObject* TDrawPanel::GetLinkObject(const std::string& source, const std::string& target) const
{
    if (source.empty() || target.empty())
        return nullptr;
    return Links.GetLinkObject(source, target);
}

// A link is found by the rectangle of its label, not by its line. Text is measured for BackPlane,
// so the rectangle follows that device's font metrics. Links without both end positions are
// skipped, and the first match in the list wins.
TDPLinkObject* TDrawPanel::pGetLinkObject(int x, int y) const
{
    const QFontMetrics metrics(LabelFont(), &BackPlane);
    for (uint32_t i = 0; i < Links.u32GetCount(); ++i) {
        TDPLinkObject* link = Links.GetLinkObjectByIndex(i);
        if (link->SourcePosition == nullptr || link->TargetPosition == nullptr)
            continue;
        const TRect rect =
            link->GetLabelRect(metrics.height(), metrics.horizontalAdvance(ToQString(link->Label)));
        if (TDPLinkObject::bPointInRect(rect, x, y))
            return link;
    }
    return nullptr;
}

void TDrawPanel::ChangeLinkColor(const std::string& source, const std::string& target, TColor color)
{
    Links.ChangeLinkColor(source, target, color);
    vInvalidate();
}

void TDrawPanel::ChangeLinkColor(const std::string& source, const std::string& target, uint8_t red, uint8_t green,
                                 uint8_t blue)
{
    ChangeLinkColor(source, target, RGBToColor(red, green, blue));
}

void TDrawPanel::ChangeActiveLinkColor(TColor color)
{
    // The flag guards the pointer below: vActivateLink sets the two together, and the places that
    // reset one reset the other.
    if (!bLinkActive)
        return;
    ActiveLinkObject->Color = color;
    vInvalidate();
}

void TDrawPanel::ChangeActiveLinkColor(uint8_t red, uint8_t green, uint8_t blue)
{
    ChangeActiveLinkColor(RGBToColor(red, green, blue));
}

// --- selection ------------------------------------------------------------------------------------

void TDrawPanel::vClearSelectionState()
{
    bIconActive = false;
    bLinkActive = false;
    ActiveIconObject = nullptr;
    ActiveLinkObject = nullptr;
    ActiveIcon.Clear();
    ActiveLink.Clear();
}

void TDrawPanel::vSetActiveIcon(int x, int y)
{
    vClearSelectionState();
    ActiveIconsList.Clear();
    // Runs from the last icon back, so of overlapping icons the later one in the list is selected,
    // unlike in strGetIconName. The form i-- > 0 lets the unsigned counter stop at 0 without
    // wrapping round.
    for (uint32_t i = Icons.u32GetCount(); i-- > 0;) {
        const TDPIconObject* icon = Icons.GetIconObjectByIndex(i);
        if (bSelectable(icon) && bCheckIconPos(TPoint(x, y), icon->Position)) {
            ActiveIconsList.Add(icon->Name);
            break;
        }
    }
    vActiveIconsListOnChange();
}

void TDrawPanel::vSetActiveIcon(const std::string& name)
{
    vClearSelectionState();
    ActiveIconsList.Clear();
    // An unknown or empty name leaves nothing selected. Unlike selection by point or by rectangle,
    // this one does not ask bSelectable.
    if (GetIconObject(name) != nullptr)
        ActiveIconsList.Add(name);
    vActiveIconsListOnChange();
}

void TDrawPanel::vSetActiveLink(int x, int y)
{
    vClearSelectionState();
    vActivateLink(pGetLinkObject(x, y));
}

void TDrawPanel::vSetActiveLink(const std::string& source, const std::string& target)
{
    vClearSelectionState();
    vActivateLink(Links.GetLinkObject(source, target));
}

void TDrawPanel::vActivateLink(TDPLinkObject* link)
{
    // Callers have already cleared the selection, so a null link means that nothing is active.
    if (link == nullptr)
        return;
    bLinkActive = true;
    ActiveLinkObject = link;
    ActiveLink.SourceName = link->SourceName;
    ActiveLink.TargetName = link->TargetName;
    ActiveLink.Label = link->Label;
}

void TDrawPanel::vGroupSelectIcons(TPoint corner1, TPoint corner2)
{
    ActiveIconsList.Clear();
    ActiveIcon.Clear();
    // The corners may come in either order: a drag from X 200 back to 100 gives left 100 and right
    // 200. An icon counts by its centre, and the border is excluded, so two equal corners select
    // nothing.
    const int left = std::min(corner1.X, corner2.X);
    const int right = std::max(corner1.X, corner2.X);
    const int top = std::min(corner1.Y, corner2.Y);
    const int bottom = std::max(corner1.Y, corner2.Y);
    for (uint32_t i = 0; i < Icons.u32GetCount(); ++i) {
        const TDPIconObject* icon = Icons.GetIconObjectByIndex(i);
        const TPoint p = icon->Position;
        if (bSelectable(icon) && left < p.X && p.X < right && top < p.Y && p.Y < bottom)
            ActiveIconsList.Add(icon->Name);
    }
    vActiveIconsListOnChange();
}

// The last name in the list is the active icon, so in a group it is the one added last. ActiveIcon
// receives a copy of its fields as they are at this moment, while ActiveIconObject points at the
// icon itself.
void TDrawPanel::vActiveIconsListOnChange()
{
    if (ActiveIconsList.Count() == 0) {
        bIconActive = false;
        ActiveIcon.Clear();
        ActiveIconObject = nullptr;
        return;
    }
    bIconActive = true;
    ActiveIconObject = Icons.GetIconObject(ActiveIconsList[ActiveIconsList.Count() - 1]);
    if (ActiveIconObject != nullptr) {
        ActiveIcon.Name = ActiveIconObject->Name;
        ActiveIcon.Label = ActiveIconObject->Label;
        ActiveIcon.ImageIndex = ActiveIconObject->ImageIndex;
        ActiveIcon.Position = ActiveIconObject->Position;
    }
}

// --- events ---------------------------------------------------------------------------------------

void TDrawPanel::vDoOnIconCreated(TDPIconObject* icon)
{
    // Calling an empty std::function throws, so an owner that sets no handler has to be allowed
    // for.
    if (OnIconCreated)
        OnIconCreated(icon);
}

void TDrawPanel::vDoAfterIconDelete(const std::string& name)
{
    // Keep the selection to existing icons, whoever deleted this one.
    bool changed = ActiveIconObject != nullptr && !Icons.bHolds(ActiveIconObject);
    // Goes backwards, so that deleting entry i does not shift the entries still to be looked at.
    for (int i = ActiveIconsList.Count(); i-- > 0;)
        if (!Icons.IconExists(ActiveIconsList[i])) {
            ActiveIconsList.Delete(i);
            changed = true;
        }
    // Done before the owner's handler is called, which thus finds no pointer to a deleted icon.
    if (changed)
        vActiveIconsListOnChange();
    if (AfterIconDelete)
        AfterIconDelete(name);
}

void TDrawPanel::vDoOnLinkCreated(TDPLinkObject* link)
{
    if (OnLinkCreated)
        OnLinkCreated(link);
}

void TDrawPanel::vDoAfterLinkDelete(const std::string& source, const std::string& target)
{
    // The active link may already be freed, so the list is asked by pointer and the object itself
    // is not read.
    if (ActiveLinkObject != nullptr && !Links.bHolds(ActiveLinkObject)) {
        bLinkActive = false;
        ActiveLinkObject = nullptr;
        ActiveLink.Clear();
    }
    if (AfterLinkDelete)
        AfterLinkDelete(source, target);
}

// --- drawing area ---------------------------------------------------------------------------------

void TDrawPanel::Clear()
{
    Links.Clear();
    Icons.Clear();
    ActiveIconsList.Clear();
    PathList.Clear();
    // Drops the pointers to the icons and links deleted above.
    vClearSelectionState();
    // Left set, it would make the auto-scroll run again as soon as the next icon resumes it.
    bDrawFreeLine = false;
    bDrawPath = false;
    ScrollThread->Suspend();
    vInvalidate();
}

// A null list leaves path drawing switched on with an empty path. The names are copied, so the
// caller's list may go afterwards.
void TDrawPanel::DrawPath(const TStringList* names)
{
    bDrawPath = true;
    PathList.Clear();
    if (names == nullptr)
        return;
    for (const std::string& name : *names)
        PathList.Add(name);
    vInvalidate();
}

int TDrawPanel::HorzPosition() const
{
    return HorzScrollBar->value();
}

int TDrawPanel::VertPosition() const
{
    return VertScrollBar->value();
}

void TDrawPanel::vResizeBackPlane(int width, int height)
{
    if (width == BackPlane.width() && height == BackPlane.height())
        return;
    // Content stays at the top left. Where the new size is larger, QImage::copy fills the added
    // area with zero pixels until it is drawn.
    BackPlane = BackPlane.copy(0, 0, width, height);
}

void TDrawPanel::vSetBackPlaneWidth(int width)
{
    // Without a virtual back plane the argument does not count: the plane takes the panel's width.
    if (!FVirtualBackPlane)
        width = this->width();
    // A width outside the range is ignored, not clamped: with a panel 300 wide, 250 changes
    // nothing and 300 is taken.
    if (width < this->width() || width > kMaxBackPlaneSize)
        return;
    FStoredWidth = width;
    vResizeBackPlane(width, BackPlane.height());
    vAfterBackPlaneSize();
}

void TDrawPanel::vSetBackPlaneHeight(int height)
{
    if (!FVirtualBackPlane)
        height = this->height();
    if (height < this->height() || height > kMaxBackPlaneSize)
        return;
    FStoredHeight = height;
    vResizeBackPlane(BackPlane.width(), height);
    vAfterBackPlaneSize();
}

void TDrawPanel::vAfterBackPlaneSize()
{
    // A smaller plane may leave icons outside it: with r 50 and a width cut from 1000 to 600, an
    // icon at 900 moves to 550. Writing through the reference keeps the addresses that links hold
    // valid.
    for (uint32_t i = 0; i < Icons.u32GetCount(); ++i) {
        TPoint& position = Icons.GetIconObjectByIndex(i)->Position;
        position = KeptOnPlane(position);
    }
    vLayoutScrollBars();
    vInvalidate();
}

void TDrawPanel::vSetVirtualBackPlane(bool virtualBackPlane)
{
    // Set before the two setters run, since they read it to decide whose size to use.
    FVirtualBackPlane = virtualBackPlane;
    if (!virtualBackPlane) {
        vSetBackPlaneWidth(width());
        vSetBackPlaneHeight(height());
    }
    vLayoutScrollBars();
    vInvalidate();
}

void TDrawPanel::vLayoutScrollBars()
{
    const int horzHeight = HorzScrollBar->sizeHint().height();
    const int vertWidth = VertScrollBar->sizeHint().width();
    // A bar shows only for a back plane larger than what shows of it: the bars cover the panel's
    // right and bottom edges, so one bar can make the other needed. A plane that fits shows whole
    // and scrolls nowhere.
    bool horz = false;
    bool vert = false;
    if (FVirtualBackPlane) {
        // Example with a panel of 300 by 300, bars 15 thick and a plane of 290 by 310: the first
        // pass finds only vert needed, the second compares 290 with 285 and turns horz on too. A
        // third pass could change nothing, because horz can only newly appear in the second if
        // vert is already on.
        for (int pass = 0; pass < 2; ++pass) {
            horz = BackPlane.width() > width() - (vert ? vertWidth : 0);
            vert = BackPlane.height() > height() - (horz ? horzHeight : 0);
        }
    }
    // The vertical bar takes the full height, so the horizontal one ends where it begins and the
    // two do not overlap.
    HorzScrollBar->setGeometry(0, height() - horzHeight, width() - (vert ? vertWidth : 0), horzHeight);
    VertScrollBar->setGeometry(width() - vertWidth, 0, vertWidth, height());
    // The bars scroll what shows beside them, so that the far edges of the back plane come into
    // view and a page is what shows.
    const int shownWidth = width() - (vert ? vertWidth : 0);
    const int shownHeight = height() - (horz ? horzHeight : 0);
    // A plane 1000 wide with 285 showing gives the range 0 to 715; at 715 the last column, 999, is
    // at the edge of the view.
    HorzScrollBar->setRange(0, horz ? BackPlane.width() - shownWidth : 0);
    VertScrollBar->setRange(0, vert ? BackPlane.height() - shownHeight : 0);
    HorzScrollBar->setPageStep(shownWidth);
    VertScrollBar->setPageStep(shownHeight);
    HorzScrollBar->setVisible(horz);
    VertScrollBar->setVisible(vert);
}

void TDrawPanel::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The smallest side that leaves room for an icon between the two auto-scroll edges: radius 38
    // and scroll width 20 give 116.
    const int least = 2 * GetMaxRadius() + 2 * FAutoScrollWidth;
    int w = std::max(width(), least);
    int h = std::max(height(), least);
    if (FVirtualBackPlane) {
        // Applied after the minimum, so a virtual plane smaller than that minimum still limits the
        // panel.
        w = std::min(w, BackPlane.width());
        h = std::min(h, BackPlane.height());
    }
    if (w != width() || h != height()) {
        resize(w, h); // a resize event of the corrected size follows
        // The remaining work is left to the event for the corrected size. That size passes the
        // test above unchanged, so the corrections do not go on.
        return;
    }
    if (!FVirtualBackPlane) {
        // A plane that is not virtual follows the panel's size, which also pulls the icons inside.
        vSetBackPlaneWidth(w);
        vSetBackPlaneHeight(h);
    }
    vLayoutScrollBars();
    vInvalidate();
}

void TDrawPanel::vSetLinkWidth(uint16_t width)
{
    FLineWidth_Link = width == 0 ? 1 : width;
    // Keeps a path at least 2 wider than a link: link width 5 raises a path width of 4 to 7 and
    // leaves 9 alone.
    if (FLineWidth_Path < FLineWidth_Link + 2)
        FLineWidth_Path = static_cast<uint16_t>(FLineWidth_Link + 2);
    vInvalidate();
}

void TDrawPanel::vSetPathWidth(uint16_t width)
{
    // With link width 3, a path width of 5 is ignored and 6 is taken.
    if (width <= FLineWidth_Link + 2)
        return;
    FLineWidth_Path = width;
    vInvalidate();
}

void TDrawPanel::vSetPanelScrollSpeed(uint16_t speed)
{
    // The scroll object and both bars hold their own copies of the speed, so a change has to reach
    // each of them.
    FPanelScrollSpeed = speed;
    if (ScrollThread)
        ScrollThread->ScrollStep = speed;
    HorzScrollBar->setSingleStep(speed);
    VertScrollBar->setSingleStep(speed);
}

void TDrawPanel::vSetLabelFontSize(uint16_t size)
{
    // A size of 5 becomes 9 and 40 becomes 30. The size is also part of GetMaxRadius, so it
    // affects how close to the edge icons may stand.
    FLabelFontSize = std::clamp<uint16_t>(size, 9, 30);
    vInvalidate();
}

void TDrawPanel::LoadBackgroundImage(const std::string& fileName)
{
    QImageReader reader(ToQString(fileName));
    const QImage image = reader.read();
    // Thrown before anything is assigned, so after a failed load the earlier background is still
    // in place.
    if (image.isNull())
        throw Exception(Failure("Cannot load background image " + fileName + ": " +
                                    ToStdString(reader.errorString()),
                                "LoadBackgroundImage"));
    BackgroundImage = image;
    FUseBackgroundImage = true;
}

void TDrawPanel::ClearBackgroundImage()
{
    BackgroundImage = QImage();
    FUseBackgroundImage = false;
}

void TDrawPanel::vSaveImage(const QImage& image, const std::string& fileName, const char* method) const
{
    // The suffix picks the format, in lower case, so "plan.PNG" is written as png. A missing or
    // unsupported suffix gives bmp data under the unchanged file name.
    QByteArray format = QFileInfo(ToQString(fileName)).suffix().toLower().toLatin1();
    if (!QImageWriter::supportedImageFormats().contains(format))
        format = "bmp";
    // The image is encoded in memory first, so an encoder error is thrown before the target file
    // is touched.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    if (!writer.write(image))
        throw Exception(Failure("Cannot save drawing " + fileName + ": " + ToStdString(writer.errorString()), method));
    std::string error;
    if (!WriteFileAtomically(fileName, std::string(bytes.constData(), static_cast<size_t>(bytes.size())), &error))
        throw Exception(Failure("Cannot save drawing " + fileName + ": " + error, method));
}

void TDrawPanel::SaveDrawPanelAs(const std::string& fileName)
{
    // The back plane as last drawn holds areas never cleared: draw all of it for the file.
    vDrawArea(QRect(0, 0, BackPlane.width(), BackPlane.height()));
    vSaveImage(BackPlane, fileName, "SaveDrawPanelAs");
}

void TDrawPanel::SaveVisibleDrawPanelAs(const std::string& fileName)
{
    // Drawn first, because the picture is cut from BackPlane at the scroll position and not taken
    // from the screen.
    vDraw();
    vSaveImage(BackPlane.copy(HorzPosition(), VertPosition(), width(), height()), fileName, "SaveVisibleDrawPanelAs");
}
