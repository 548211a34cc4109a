// How the drawing panel draws: everything into the back plane, then one copy of the visible part.
// Only what can reach the drawn area is drawn, so a large network costs little while a small
// part of it is shown.
#include "DrawPanel.h"

#include "Canvas.h"
#include "ImageList.h"
#include "Latin1.h"
#include "QtColor.h"

#include <QPainter>
#include <QScrollBar>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <unordered_map>
#include <unordered_set>

namespace {

// Positions may lie anywhere an int reaches: what is computed from them is kept in that range.
int Truncated(double value)
{
    const double low = std::numeric_limits<int>::min();
    const double high = std::numeric_limits<int>::max();
    return static_cast<int>(std::trunc(std::clamp(value, low, high)));
}

// A rectangle of 64-bit edges (all inclusive), so that margins around far positions cannot wrap.
struct TReach {
    int64_t left, top, right, bottom;
    bool Meets(const QRect& area) const
    {
        // QRect::right() and bottom() are the last pixels inside, which matches the inclusive
        // edges here. An area from x 100 with width 50 ends at 149, so a reach starting at 149
        // meets it and one starting at 150 does not.
        return left <= area.right() && right >= area.left() && top <= area.bottom() && bottom >= area.top();
    }
};

// The rectangle spanned by two points, grown by margin on every side.
TReach Span(TPoint a, TPoint b, int marginX, int marginY)
{
    // Widened before the margin is applied; in int, the smallest coordinate minus a margin would
    // wrap to a large positive one.
    return TReach{int64_t{std::min(a.X, b.X)} - marginX, int64_t{std::min(a.Y, b.Y)} - marginY,
                  int64_t{std::max(a.X, b.X)} + marginX, int64_t{std::max(a.Y, b.Y)} + marginY};
}

// Sets a flag for the lifetime of a scope.
class TFlagScope {
public:
    // The earlier value is remembered, so an inner scope that ends does not clear a flag an outer
    // one still needs. Copying is ruled out because each copy would restore the flag again.
    explicit TFlagScope(bool& flag) : flag_(flag), previous_(flag) { flag_ = true; }
    ~TFlagScope() { flag_ = previous_; }
    TFlagScope(const TFlagScope&) = delete;
    TFlagScope& operator=(const TFlagScope&) = delete;

private:
    bool& flag_;
    bool previous_;
};

} // namespace

void TDrawPanel::Paint()
{
    if (bPainting)
        vInvalidate(); // called from a handler while a frame is drawn
    else if (isVisible())
        repaint(DrawingRegion());
    else
        vDraw();
}

QRegion TDrawPanel::DrawingRegion() const
{
    QRegion region(rect());
    for (const QScrollBar* bar : {HorzScrollBar, VertScrollBar})
        if (bar->isVisible())
            region -= bar->geometry();
    return region;
}

void TDrawPanel::vInvalidate()
{
    // update only schedules: several calls during one mouse event normally end in a single paint
    // event.
    update(DrawingRegion());
}

void TDrawPanel::paintEvent(QPaintEvent*)
{
    vWatchIcons();
    // The whole visible part is drawn again whatever region the event names, and then copied pixel
    // for pixel from the scroll offset to the panel's corner.
    vDraw();
    QPainter painter(this);
    painter.drawImage(QPoint(0, 0), BackPlane, QRect(HorzPosition(), VertPosition(), width(), height()));
}

void TDrawPanel::vDraw()
{
    // Cut to the back plane when the panel shows more than is left of it: a plane 1000 wide,
    // scrolled to 400 in a panel 800 wide, gives x 400 to 999.
    vDrawArea(QRect(HorzPosition(), VertPosition(), width(), height()) & BackPlane.rect());
}

void TDrawPanel::vClearBackPlane()
{
    TCanvas canvas(BackPlane);
    canvas.SetBrush(FColor_Background);
    // Only the part in view is filled, while the background image starts at the plane's origin and
    // so scrolls with the icons.
    canvas.FillRect(HorzPosition(), VertPosition(), HorzPosition() + width(), VertPosition() + height());
    if (FUseBackgroundImage)
        canvas.Draw(0, 0, BackgroundImage);
}

void TDrawPanel::vClearBitmap(QImage& bitmap) const
{
    bitmap.fill(ToQColor(FColor_Background));
}

void TDrawPanel::vDefaultIconPicture()
{
    IconPicture = QImage(20, 20, QImage::Format_RGB32);
    // A new QImage has undefined pixels and this format has no transparency, so the corners
    // outside the circle must be given the background colour.
    vClearBitmap(IconPicture);
    TCanvas canvas(IconPicture);
    canvas.SetBrush(clRed);
    canvas.SetPen(2, FColor_Border);
    canvas.Ellipse(0, 0, 20, 20);
}

void TDrawPanel::vPrepareIconPicture(int imageIndex)
{
    IconPicture = QImage(IconImageList->Width(), IconImageList->Height(), QImage::Format_RGB32);
    // Transparent parts of the list's image will show this colour, not what lies beneath the icon
    // on the plane.
    vClearBitmap(IconPicture);
    QPainter painter(&IconPicture);
    IconImageList->Draw(painter, 0, 0, imageIndex);
}

TPoint TDrawPanel::CountRPos(TPoint p1, TPoint p2, int r)
{
    // With r as the icon radius this is where a line toward p2 leaves the circle around p1.
    return PointTowards(p1, p2, r);
}

// Leaves its result in ArrowTip, ArrowWing1 and ArrowWing2, which the next call overwrites. The
// arrow points at p1 and its tip lies r short of it, so callers pass the target first.
void TDrawPanel::vCountArrowPoints(TPoint p1, TPoint p2, int r)
{
    const double dx = std::abs(static_cast<double>(p1.X) - p2.X);
    const double dy = std::abs(static_cast<double>(p1.Y) - p2.Y);
    const double size = FArrowSize;
    if (dx != 0) {
        // The wings' 35 is added to an angle in radians: they open about 25 degrees.
        const double angle = std::atan(dy / dx);
        const int sx = p1.X > p2.X ? 1 : -1;
        const int sy = p1.Y > p2.Y ? 1 : -1;
        ArrowTip = TPoint(Truncated(p1.X - sx * std::cos(angle) * r), Truncated(p1.Y - sy * std::sin(angle) * r));
        ArrowWing1 = TPoint(Truncated(ArrowTip.X + sx * std::cos(angle + 35) * size),
                            Truncated(ArrowTip.Y + sy * std::sin(angle + 35) * size));
        ArrowWing2 = TPoint(Truncated(ArrowTip.X + sx * std::cos(angle - 35) * size),
                            Truncated(ArrowTip.Y + sy * std::sin(angle - 35) * size));
        return;
    }
    // sin(55 radians) is nearly -1: the wings reach back about the arrow's size.
    const double tipY = p1.Y > p2.Y ? static_cast<double>(p1.Y) - r : static_cast<double>(p1.Y) + r;
    // For p1 (50, 100), p2 (50, 0), r 20 and size 10 the tip is at y 80 and the wings at y 70.
    // They stand 9 pixels to either side whatever the arrow size.
    const int wingY = p1.Y > p2.Y ? Truncated(tipY + std::sin(55.0) * size) : Truncated(tipY - std::sin(55.0) * size);
    ArrowTip = TPoint(p1.X, Truncated(tipY));
    ArrowWing1 = TPoint(Truncated(p1.X + 9.0), wingY);
    ArrowWing2 = TPoint(Truncated(p1.X - 9.0), wingY);
}

TPoint TDrawPanel::InsidePlane(TPoint origin, QSize extent) const
{
    // On a plane 1000 wide a label 120 wide wanting x 950 goes to 880. The limit 0 is applied
    // last, so a label wider than the plane starts at its left edge and shows its beginning.
    const int x = std::max(0, std::min(origin.X, BackPlane.width() - extent.width()));
    const int y = std::max(0, std::min(origin.Y, BackPlane.height() - extent.height()));
    return TPoint(x, y);
}

QRect TDrawPanel::IconLabelAt(const TDPIconObject& icon, QSize extent) const
{
    // Painting and IconLabelRect both place labels through here, so the edge correction is the
    // same for both.
    const TPoint origin = InsidePlane(icon.GetLabelOrigin(extent.height(), extent.width(), GetMaxRadius()), extent);
    return QRect(QPoint(origin.X, origin.Y), extent);
}

QRect TDrawPanel::IconLabelRect(const TDPIconObject& icon) const
{
    // Measured for the back plane, the device the text is drawn on, so that its resolution counts
    // and not the screen's.
    const QFontMetrics metrics(LabelFont(), &BackPlane);
    return IconLabelAt(icon, QSize(metrics.horizontalAdvance(ToQString(icon.Label)), metrics.height()));
}

QRect TDrawPanel::LinkLabelRect(const TDPLinkObject& link) const
{
    const QFontMetrics metrics(LabelFont(), &BackPlane);
    const TRect rect = link.GetLabelRect(metrics.height(), metrics.horizontalAdvance(ToQString(link.Label)));
    return QRect(rect.Left, rect.Top, rect.Right - rect.Left, rect.Bottom - rect.Top);
}

QFont TDrawPanel::LabelFont() const
{
    // Measuring and drawing both take their font from here; a change made in just one of them
    // would put labels and their rectangles out of step.
    QFont font;
    font.setPointSize(FLabelFontSize);
    font.setBold(true);
    font.setStyleStrategy(QFont::NoAntialias);
    return font;
}

std::vector<TDPIconObject*> TDrawPanel::FixIconPositions()
{
    std::vector<TDPIconObject*> moved;
    for (uint32_t i = 0; i < Icons.u32GetCount(); ++i) {
        TDPIconObject* icon = Icons.GetIconObjectByIndex(i);
        // The old position is kept to tell which icons really moved. They are returned instead of
        // reported here, because handlers must not change the icon list during this loop.
        const TPoint before = icon->Position;
        icon->Position = KeptOnPlane(before);
        if (!(icon->Position == before))
            moved.push_back(icon);
    }
    return moved;
}

void TDrawPanel::vDrawArea(const QRect& area)
{
    // Declared outside the drawing block, whose end closes the canvas on the back plane before the
    // handlers run.
    std::vector<TDPIconObject*> moved;
    {
        TFlagScope painting(bPainting);
        // Positions are corrected before anything is drawn, so this frame already shows the new
        // ones.
        if (AutoFixIconPosition)
            moved = FixIconPositions();
        TCanvas canvas(BackPlane);
        canvas.SetTextCache(&labelTexts_);
        // Links and icons that only partly reach the area are drawn in full, and the clip cuts
        // them off.
        canvas.SetClipRect(area);
        canvas.SetBrush(FColor_Background);
        canvas.FillRect(area.left(), area.top(), area.left() + area.width(), area.top() + area.height());
        if (FUseBackgroundImage)
            canvas.Draw(0, 0, BackgroundImage);
        if (Icons.u32GetCount() > 0) {
            const int r = GetMaxRadius();
            canvas.SetFont(LabelFont(), FColor_IconLabel);
            canvas.SetBrushClear();
            // The order sets what lies on top: path, links, free lines, then icons. The free lines
            // start at icon centres and rely on the icons being drawn over them.
            vDrawPath(canvas, area, r);
            vDrawLinks(canvas, area, r);
            if (bDrawFreeLine && bIconActive) {
                canvas.SetPen(FLineWidth_FreeLine, FColor_Link);
                for (const std::string& name : ActiveIconsList)
                    if (const TDPIconObject* icon = Icons.GetIconObject(name)) {
                        canvas.MoveTo(icon->Position.X, icon->Position.Y);
                        canvas.LineTo(MousePosOnBackPlane.X, MousePosOnBackPlane.Y);
                    }
            }
            vDrawIcons(canvas, area);
        }
        if (FShowAutoScrollArea) {
            const int a = FAutoScrollWidth;
            canvas.SetPen(FLineWidth_MultiSelect, FColor_MultiSelect, Qt::DotLine);
            canvas.SetBrushClear();
            canvas.Rectangle(a, a, width() - a, height() - a);
        }
    }
    // Handlers may delete icons: each is looked at just before its event.
    for (TDPIconObject* icon : moved)
        if (FixedIconPosition && Icons.bHolds(icon))
            FixedIconPosition(icon);
}

void TDrawPanel::vDrawPath(TCanvas& canvas, const QRect& area, int r)
{
    if (!bDrawPath)
        return;
    std::vector<const TDPIconObject*> stops;
    for (const std::string& name : PathList)
        stops.push_back(Icons.GetIconObject(name));
    // A path needs two stops or more and all of its icons. If one is gone the whole path is
    // dropped for good, so drawing can change the panel's state here.
    const bool whole = stops.size() >= 2 && std::find(stops.begin(), stops.end(), nullptr) == stops.end();
    if (!whole) {
        PathList.Clear();
        bDrawPath = false;
        return;
    }
    canvas.SetPen(FLineWidth_Path, FColor_Path);
    for (size_t i = 1; i < stops.size(); ++i) {
        const TPoint previous = stops[i - 1]->Position;
        const TPoint next = stops[i]->Position;
        if (!Span(previous, next, FLineWidth_Path, FLineWidth_Path).Meets(area))
            continue;
        // The line runs between the edges of the two circles: centres at x 0 and 100 with r 20
        // give a line from 80 to 20.
        const TPoint from = CountRPos(next, previous, r);
        const TPoint to = CountRPos(previous, next, r);
        canvas.MoveTo(from.X, from.Y);
        canvas.LineTo(to.X, to.Y);
    }
}

void TDrawPanel::vDrawLinks(TCanvas& canvas, const QRect& area, int r)
{
    const QFontMetrics metrics(LabelFont(), &BackPlane);
    const int textHeight = metrics.height();
    const int charWidth = metrics.maxWidth();
    const int d = FHiLiteDistance;
    // The furthest the frame of an active link reaches beyond its label: the gap, 2 more pixels
    // and the width of the pen.
    const int frame = d + 2 + FLineWidth_HiLite;
    for (uint32_t i = 0; i < Links.u32GetCount(); ++i) {
        TDPLinkObject* link = Links.GetLinkObjectByIndex(i);
        if (link->SourcePosition == nullptr || link->TargetPosition == nullptr)
            continue;
        // The link's positions are its icons' own: what cannot reach the area is passed over
        // before its icons are looked up. The label sits on the line; its width is at most its
        // length in the widest character.
        const int lineMargin = FArrowSize + FLineWidth_Link + 1;
        // Half the width is enough because the label is centred on the line: 10 bytes at 12 pixels
        // reach 60 to either side, plus the frame. The estimate may be too large, which costs some
        // drawing but loses no label.
        const int labelMargin = static_cast<int>(link->Label.size()) * charWidth / 2 + frame + 1;
        if (!Span(*link->SourcePosition, *link->TargetPosition, std::max(lineMargin, labelMargin),
                  std::max(lineMargin, textHeight + frame + 1))
                 .Meets(area))
            continue;
        const TDPIconObject* source = Icons.GetIconObject(link->SourceName);
        const TDPIconObject* target = Icons.GetIconObject(link->TargetName);
        if (source == nullptr || target == nullptr)
            continue;
        const TPoint s = source->Position;
        const TPoint t = target->Position;
        canvas.SetPen(FLineWidth_Link, link->Color);
        // The target goes first, so the arrow touches its circle. The three points must be drawn
        // before the next link replaces them.
        vCountArrowPoints(t, s, r);
        canvas.MoveTo(ArrowTip.X, ArrowTip.Y);
        canvas.LineTo(ArrowWing1.X, ArrowWing1.Y);
        canvas.MoveTo(ArrowTip.X, ArrowTip.Y);
        canvas.LineTo(ArrowWing2.X, ArrowWing2.Y);
        const TPoint from = CountRPos(s, t, r);
        const TPoint to = CountRPos(t, s, r);
        canvas.MoveTo(from.X, from.Y);
        canvas.LineTo(to.X, to.Y);

        canvas.SetBrushClear();
        canvas.SetPen(FLineWidth_HiLite, FColor_HiLite);
        // The true text width is measured only for links that passed the rough test, and a second
        // test then skips labels outside the area.
        const TRect label = link->GetLabelRect(textHeight, canvas.TextExtent(link->Label).width());
        if (!TReach{int64_t{label.Left} - frame, int64_t{label.Top} - frame, int64_t{label.Right} + frame,
                    int64_t{label.Bottom} + frame}
                 .Meets(area))
            continue;
        if (bLinkActive && link->SourceName == ActiveLink.SourceName && link->TargetName == ActiveLink.TargetName) {
            canvas.SetBrush(FColor_Background);
            // Drawn before the text, since its filled inside hides the line and would hide the
            // label too. With d 3 a label from x 40 to 80 is framed from 35 to 85.
            canvas.Rectangle(label.Left - d - 2, label.Top - d - 2, label.Right + d + 2, label.Bottom + d + 2);
        }
        canvas.SetBrush(FColor_LinkLabelBg);
        canvas.SetFontColor(FColor_LinkLabel);
        canvas.TextOut(label.Left, label.Top, link->Label);
    }
}

void TDrawPanel::vDrawIcons(TCanvas& canvas, const QRect& area)
{
    // A set, so that the test for each icon does not walk the selection list.
    const std::unordered_set<std::string> selected(ActiveIconsList.begin(), ActiveIconsList.end());
    const QFontMetrics metrics(LabelFont(), &BackPlane);
    const int textHeight = metrics.height();
    const int charWidth = metrics.maxWidth();
    const int d = FHiLiteDistance;
    // One picture per image index and drawing.
    std::unordered_map<int, QImage> pictures;
    if (IconImageList == nullptr)
        vDefaultIconPicture();
    for (uint32_t i = 0; i < Icons.u32GetCount(); ++i) {
        const TDPIconObject* icon = Icons.GetIconObjectByIndex(i);
        if (IconImageList != nullptr) {
            auto found = pictures.find(icon->ImageIndex);
            if (found == pictures.end()) {
                vPrepareIconPicture(icon->ImageIndex);
                // vPrepareIconPicture leaves its result in the member IconPicture, and the map
                // keeps it for later icons of that index. Copies of a QImage share their pixels,
                // so storing and fetching them is cheap. The map ends with this call, so a changed
                // image list shows in the next drawing.
                found = pictures.emplace(icon->ImageIndex, IconPicture).first;
            }
            IconPicture = found->second;
        }
        const int x = icon->Position.X;
        const int y = icon->Position.Y;
        const int w = IconPicture.width();
        const int h = IconPicture.height();
        const int r = GetMaxRadius();
        // The wider of the selection frame and half the label, the label again estimated by its
        // widest character.
        const int reachX = std::max(w / 2 + d + FLineWidth_HiLite + 1, static_cast<int>(icon->Label.size()) * charWidth / 2 + 1);
        const int reachUp = h / 2 + d + FLineWidth_HiLite + 1;
        const int reachDown = std::max(reachUp, r + textHeight);
        // A label near an edge of the back plane is moved inside it, up to its own width.
        const int64_t planeWidth = BackPlane.width();
        // The reach is stretched for labels pushed in from an edge. With a plane 1000 wide and
        // reachX 60, an icon at x 990 may have its label start at 880: the plain left edge would
        // be 930, while 1000 - 120 gives 880.
        if (!TReach{std::min(int64_t{x} - reachX, planeWidth - 2 * reachX), int64_t{y} - std::max(reachUp, r),
                    std::max(int64_t{x} + reachX, int64_t{2} * reachX), int64_t{y} + reachDown}
                 .Meets(area))
            continue;
        if (selected.count(icon->Name) != 0) {
            canvas.SetBrushClear();
            canvas.SetPen(FLineWidth_HiLite, FColor_HiLite);
            canvas.Rectangle(x - w / 2 - d, y - h / 2 - d, x + w / 2 + d + 1, y + h / 2 + d + 1);
        }
        if (!icon->Label.empty()) {
            if (FIconLabelBgTransparent)
                canvas.SetBrushClear();
            else
                canvas.SetBrush(FColor_IconLabelBg);
            canvas.SetFontColor(FColor_IconLabel);
            // The exact extent is needed here; the estimate above served only to decide whether to
            // draw.
            const QRect label = IconLabelAt(*icon, canvas.TextExtent(icon->Label));
            canvas.TextOut(label.left(), label.top(), icon->Label);
        }
        canvas.SetBrushClear();
        // The picture is centred on the position and drawn last, so it covers the part of the
        // label that reaches under it.
        canvas.Draw(x - w / 2, y - h / 2, IconPicture);
    }
    if (bMultiSelect) {
        canvas.SetPen(FLineWidth_MultiSelect, FColor_MultiSelect, Qt::DotLine);
        canvas.SetBrushClear();
        // The band may be pulled in any direction, so the corners are sorted: from (300, 200) to
        // (120, 260) it spans 120 to 300 and 200 to 260. Drawn after the loop, it lies over the
        // icons.
        canvas.Rectangle(std::min(MultiSelectStart.X, MultiSelectEnd.X), std::min(MultiSelectStart.Y, MultiSelectEnd.Y),
                         std::max(MultiSelectStart.X, MultiSelectEnd.X), std::max(MultiSelectStart.Y, MultiSelectEnd.Y));
    }
}
