/*
 * Draws lines, shapes, text and images into a QImage, partly through a QPainter and partly by
 * writing into the image's memory. The colours and the pen are kept in the canvas and given to the
 * painter by the calls that draw with them, so no call relies on what the painter was last set to.
 * The clip rectangle is kept in both, because direct writes pass the painter by. Text can go
 * through a layout cache, and an ellipse can be drawn once into a stamp and then copied to many
 * places.
 */
#include "Canvas.h"

#include "Latin1.h"
#include "QtColor.h"

#include <QFontMetrics>

#include <algorithm>
#include <cstdint>
#include <cstdlib>

QFont FontWithStyles(QFont font, int pointSize, TFontStyles styles)
{
    // Qt refuses point sizes below 1 and would keep the old size.
    font.setPointSize(pointSize < 1 ? 1 : pointSize);
    font.setBold((styles & fsBold) != 0);
    font.setItalic((styles & fsItalic) != 0);
    font.setUnderline((styles & fsUnderline) != 0);
    font.setStrikeOut((styles & fsStrikeOut) != 0);
    return font;
}

TCanvas::TCanvas(QImage& image)
    : image_(image), painter_(&image), linePen_(penColor_, penWidth_, penStyle_, Qt::FlatCap, Qt::MiterJoin),
      metrics_(painter_.font(), &image)
{
    painter_.setRenderHint(QPainter::Antialiasing, false);
    painter_.setRenderHint(QPainter::TextAntialiasing, false);
    clip_ = image.rect();
    const QImage::Format format = image.format();
    if (format == QImage::Format_RGB32 || format == QImage::Format_ARGB32 ||
        format == QImage::Format_ARGB32_Premultiplied) {
        // Only these formats hold one QRgb per pixel, as vSpan writes it; LineTo goes through the
        // painter for the others. The pointer is taken once, so the image must keep its memory
        // while the canvas lives.
        bits_ = image.bits();
        bytesPerLine_ = image.bytesPerLine();
    }
}

void TCanvas::SetClipRect(const QRect& rect)
{
    // vSpan relies on clip_ never reaching outside the image. A rectangle that covers the whole
    // image switches clipping off, which also lets Stamp copy pixels directly.
    clip_ = rect & image_.rect();
    if (clip_ == image_.rect())
        painter_.setClipping(false);
    else
        painter_.setClipRect(clip_);
}

// Sets penWidth_ pixels across the line around the given point: at y = 10, width 3 covers rows 9
// to 11 and width 2 rows 9 and 10. Each pixel is tested against clip_, as nothing else guards the
// memory behind bits_.
void TCanvas::vSpan(int x, int y, bool across)
{
    const int first = (across ? y : x) - penWidth_ / 2;
    const int left = clip_.left();
    const int top = clip_.top();
    const int right = clip_.right();
    const int bottom = clip_.bottom();
    for (int i = first; i < first + penWidth_; ++i) {
        const int px = across ? x : i;
        const int py = across ? i : y;
        if (px >= left && px <= right && py >= top && py <= bottom)
            reinterpret_cast<QRgb*>(bits_ + py * bytesPerLine_)[px] = penPixel_;
    }
}

namespace {

// The offset across the line after step steps along it, as the stepping line algorithm gives it:
// round(step * minor / major), halves rounded up. In unsigned 64-bit: step * minor stays below
// 2^64 for any two int points.
int64_t MinorOffset(uint64_t step, uint64_t minor, uint64_t major)
{
    // Only the remainder is doubled, since 2 * product could overflow. Step 3, minor 2, major 4:
    // product 6 gives 1 with remainder 2, and (4 + 4) / 8 adds 1, so 1.5 becomes 2.
    const uint64_t product = step * minor;
    return static_cast<int64_t>(product / major + (2 * (product % major) + major) / (2 * major));
}

} // namespace

// Walks the longer direction one pixel per step and sets a span at each. From (0, 0) to (10, 4)
// the steps are 0 to 9, and step 5 lands on (5, 2).
void TCanvas::vSolidLine(QPoint from, QPoint to)
{
    // Every pixel of the line follows from its step number, so only the steps whose span can
    // reach the clip rectangle are drawn: a line costs what is visible of it, however long it is.
    const int64_t x0 = from.x();
    const int64_t y0 = from.y();
    // Taken in 64 bits because the difference of two ints may not fit an int.
    const int64_t dx = std::abs(static_cast<int64_t>(to.x()) - x0);
    const int64_t dy = std::abs(static_cast<int64_t>(to.y()) - y0);
    const int64_t sx = from.x() < to.x() ? 1 : -1;
    const int64_t sy = from.y() < to.y() ? 1 : -1;
    // A mostly horizontal line gets vertical spans, and the other way round.
    const bool across = dx >= dy;
    const int64_t major = across ? dx : dy;
    // Both points are the same: there is nothing to draw, and MinorOffset would divide by 0.
    if (major == 0)
        return;
    const int64_t minor = across ? dy : dx;
    const int64_t start = across ? x0 : y0;
    const int64_t direction = across ? sx : sy;
    // The span lies across the line, so along it only the clip rectangle's own extent counts.
    const int64_t low = across ? clip_.left() : clip_.top();
    const int64_t high = across ? clip_.right() : clip_.bottom();
    // Solves low <= start + direction * step <= high for step. From 50 leftwards with a clip of 0
    // to 19, first is 31 and last is 50, which are the pixels 19 down to 0.
    int64_t first = direction > 0 ? low - start : start - high;
    int64_t last = direction > 0 ? high - start : start - low;
    first = std::max<int64_t>(first, 0);
    // Stopping at major - 1 leaves out the end point. When the line misses the clip rectangle,
    // first ends up above last and the loop does not run.
    last = std::min(last, major - 1);
    for (int64_t step = first; step <= last; ++step) {
        const int64_t offset = MinorOffset(static_cast<uint64_t>(step), static_cast<uint64_t>(minor),
                                           static_cast<uint64_t>(major));
        const int64_t along = start + direction * step;
        const int64_t side = (across ? y0 + sy * offset : x0 + sx * offset);
        // Spans far off the clip rectangle are passed over before they are narrowed to int.
        const int64_t reach = penWidth_;
        // A span reaches no further than half the pen's width to a side, so a whole width is
        // margin enough; vSpan does the exact test.
        const int64_t sideLow = across ? clip_.top() : clip_.left();
        const int64_t sideHigh = across ? clip_.bottom() : clip_.right();
        if (side < sideLow - reach || side > sideHigh + reach)
            continue;
        vSpan(static_cast<int>(across ? along : side), static_cast<int>(across ? side : along), across);
    }
}

void TCanvas::SetPen(int width, TColor color, Qt::PenStyle style)
{
    // Width 0 would leave vSpan without a pixel to set.
    penWidth_ = width < 1 ? 1 : width;
    penColor_ = ToQColor(color);
    penStyle_ = style;
    // vSpan writes this value as it is; at full alpha it reads the same in plain and premultiplied
    // formats.
    penPixel_ = penColor_.rgb() | 0xFF000000;
    // A flat cap stops a line at its end point, which a 1-pixel line leaves out.
    linePen_ = QPen(penColor_, penWidth_, penStyle_, Qt::FlatCap, Qt::MiterJoin);
}

// From here on Rectangle, Ellipse and TextOut fill their background; FillRect uses the colour
// without looking at brushClear_.
void TCanvas::SetBrush(TColor color)
{
    brushColor_ = ToQColor(color);
    brushClear_ = false;
}

void TCanvas::SetFont(int pointSize, bool bold, TColor color)
{
    // Starting from the current font keeps its family and other styles.
    QFont font = painter_.font();
    font.setPointSize(pointSize < 1 ? 1 : pointSize);
    font.setBold(bold);
    SetFont(font, color);
}

void TCanvas::SetFont(const QFont& font, TColor color)
{
    QFont aliased = font;
    aliased.setStyleStrategy(QFont::NoAntialias);
    painter_.setFont(aliased);
    // Measured with the font and image that are drawn with, so that extents match the drawn text.
    metrics_ = QFontMetrics(aliased, &image_);
    fontColor_ = ToQColor(color);
}

void TCanvas::SetFontColor(TColor color)
{
    fontColor_ = ToQColor(color);
}

void TCanvas::MoveTo(int x, int y)
{
    penPosition_ = QPoint(x, y);
}

void TCanvas::LineTo(int x, int y)
{
    // Only solid lines can be set pixel by pixel; patterned ones need the painter. Both ways end
    // by moving the pen position, so calls join into a polyline.
    if (penStyle_ == Qt::SolidLine && bits_ != nullptr) {
        vSolidLine(penPosition_, QPoint(x, y));
        penPosition_ = QPoint(x, y);
        return;
    }
    // Shapes and text set pens of their own on the painter, so linePen_ may have to be put back.
    if (!(painter_.pen() == linePen_))
        painter_.setPen(linePen_);
    painter_.drawLine(penPosition_, QPoint(x, y));
    penPosition_ = QPoint(x, y);
}

void TCanvas::FillRect(int left, int top, int right, int bottom)
{
    // Right and bottom are exclusive: 0 to 10 fills columns 0 to 9. An empty or reversed rectangle
    // draws nothing.
    if (right > left && bottom > top)
        painter_.fillRect(QRect(left, top, right - left, bottom - top), brushColor_);
}

void TCanvas::Rectangle(int left, int top, int right, int bottom)
{
    if (!brushClear_)
        FillRect(left, top, right, bottom);
    if (right <= left || bottom <= top)
        return;
    // The frame is centred on the outermost filled pixels. With width 3, left 10 and right 20, the
    // outer edges are 9 and 21, so the bars cover columns 9 to 11 and 18 to 20.
    const int before = penWidth_ / 2;
    const int outerLeft = left - before;
    const int outerTop = top - before;
    const int outerRight = right + (penWidth_ - 1 - before);
    const int outerBottom = bottom + (penWidth_ - 1 - before);
    if (penStyle_ == Qt::SolidLine) {
        const int w = penWidth_;
        const int width = outerRight - outerLeft;
        const int height = outerBottom - outerTop;
        painter_.fillRect(QRect(outerLeft, outerTop, width, w), penColor_);
        painter_.fillRect(QRect(outerLeft, outerBottom - w, width, w), penColor_);
        painter_.fillRect(QRect(outerLeft, outerTop, w, height), penColor_);
        painter_.fillRect(QRect(outerRight - w, outerTop, w, height), penColor_);
        return;
    }
    // Patterned outlines follow the centre line of the frame.
    QPen pen(penColor_, penWidth_ == 1 ? 0 : penWidth_, penStyle_, Qt::SquareCap, Qt::MiterJoin);
    painter_.setPen(pen);
    painter_.setBrush(Qt::NoBrush);
    // drawRect's outline reaches one pen width beyond the size it is given, hence the subtraction:
    // with width 1, 0 to 10 gives a size of 9 and an outline on columns 0 and 9.
    const int inset = penWidth_ / 2;
    painter_.drawRect(QRect(outerLeft + inset, outerTop + inset, outerRight - outerLeft - penWidth_,
                            outerBottom - outerTop - penWidth_));
}

void TCanvas::Ellipse(int left, int top, int right, int bottom)
{
    if (right <= left || bottom <= top)
        return;
    // The pen's centre line runs half its width inside the rectangle, so the outline stays in it.
    const qreal half = penWidth_ / 2.0;
    // With width 2, 0 to 10 gives a path from 1 to 9, whose outline reaches from 0 to 10.
    const QRectF path(left + half, top + half, right - left - penWidth_, bottom - top - penWidth_);
    painter_.setPen(Qt::NoPen);
    // The fill goes first and without a pen, so that the outline lies on top of it.
    if (!brushClear_) {
        painter_.setBrush(brushColor_);
        painter_.drawEllipse(path);
    }
    painter_.setBrush(Qt::NoBrush);
    painter_.setPen(QPen(penColor_, penWidth_, penStyle_));
    painter_.drawEllipse(path);
}

// Keeps layouts for one font at a time. The metrics must belong to that font, since the extent is
// stored with the entry. A later call may clear the entries, so the returned reference is for use
// at once.
const TTextLayoutCache::Entry& TTextLayoutCache::Get(const std::string& text, const QFont& font,
                                                     const QFontMetrics& metrics)
{
    // A layout fits only the font it was prepared with, so another font empties the cache; so does
    // reaching kMaxEntries, which bounds its memory.
    if (!(font == font_) || entries_.size() >= kMaxEntries) {
        entries_.clear();
        font_ = font;
    }
    auto found = entries_.find(text);
    if (found == entries_.end()) {
        Entry entry;
        entry.text.setText(ToQString(text));
        // Otherwise Qt could take a text such as "<b>x</b>" for rich text.
        entry.text.setTextFormat(Qt::PlainText);
        entry.text.setPerformanceHint(QStaticText::AggressiveCaching);
        entry.text.prepare(QTransform(), font);
        // Measured as TextExtent does without a cache, so the cache does not change any size.
        entry.extent = QSize(metrics.horizontalAdvance(ToQString(text)), metrics.height());
        found = entries_.emplace(text, std::move(entry)).first;
    }
    return found->second;
}

QSize TCanvas::TextExtent(const std::string& text) const
{
    if (textCache_ != nullptr)
        return textCache_->Get(text, painter_.font(), metrics_).extent;
    return QSize(metrics_.horizontalAdvance(ToQString(text)), metrics_.height());
}

void TCanvas::TextOut(int x, int y, const std::string& text)
{
    if (textCache_ != nullptr) {
        const TTextLayoutCache::Entry& entry = textCache_->Get(text, painter_.font(), metrics_);
        if (!brushClear_)
            painter_.fillRect(QRect(QPoint(x, y), entry.extent), brushColor_);
        painter_.setPen(fontColor_);
        painter_.drawStaticText(QPoint(x, y), entry.text);
        return;
    }
    const QString shown = ToQString(text);
    if (!brushClear_)
        painter_.fillRect(QRect(x, y, metrics_.horizontalAdvance(shown), metrics_.height()), brushColor_);
    painter_.setPen(fontColor_);
    // drawText wants the baseline, so the ascent is added to y; drawStaticText above takes the top
    // left corner.
    painter_.drawText(QPoint(x, y + metrics_.ascent()), shown);
}

void TCanvas::Draw(int x, int y, const QImage& image)
{
    painter_.drawImage(x, y, image);
}

void TCanvas::Stamp(int x, int y, const QImage& stamp)
{
    const bool direct = image_.format() == QImage::Format_RGB32 || image_.format() == QImage::Format_ARGB32
        || image_.format() == QImage::Format_ARGB32_Premultiplied;
    // The loop below knows only the image's bounds, so with clipping on the painter has to do the
    // drawing.
    if (!direct || stamp.format() != QImage::Format_ARGB32_Premultiplied || painter_.hasClipping()) {
        painter_.drawImage(x, y, stamp);
        return;
    }
    // The raster painter draws into the image's memory at once, so writing there keeps the order
    // of drawing.
    const QRect area = QRect(x, y, stamp.width(), stamp.height()) & image_.rect();
    for (int row = area.top(); row <= area.bottom(); ++row) {
        // Rows and columns count in the target. With x = -2 the area starts at column 0, which
        // reads source column 2.
        const auto* source = reinterpret_cast<const QRgb*>(stamp.constScanLine(row - y));
        auto* target = reinterpret_cast<QRgb*>(image_.scanLine(row));
        for (int column = area.left(); column <= area.right(); ++column) {
            const QRgb pixel = source[column - x];
            // Partly transparent pixels are skipped, not blended, so the result equals drawImage
            // only for stamps whose pixels are fully opaque or fully transparent.
            if (qAlpha(pixel) == 255)
                target[column] = pixel;
        }
    }
}

// Draws the ellipse anew only when its size or colour changed. TCanvas draws without antialiasing,
// so the edge has no half-covered pixels, which suits Stamp. A negative size counts as 0 for the
// image, and Ellipse then draws nothing.
void TEllipseStamp::Prepare(int width, int height, TColor color)
{
    if (!image_.isNull() && width == width_ && height == height_ && color == color_)
        return;
    width_ = width;
    height_ = height;
    color_ = color;
    image_ = QImage(std::max(width, 0) + 2 * kMargin, std::max(height, 0) + 2 * kMargin, QImage::Format_ARGB32_Premultiplied);
    image_.fill(Qt::transparent);
    TCanvas canvas(image_);
    canvas.SetBrush(color);
    canvas.SetPen(1, color);
    canvas.Ellipse(kMargin, kMargin, kMargin + width, kMargin + height);
}

// Needs Prepare first. The margin is taken off again, so left and top name the ellipse's own
// corner and not the image's.
void TEllipseStamp::Draw(TCanvas& canvas, int left, int top) const
{
    canvas.Stamp(left - kMargin, top - kMargin, image_);
}
