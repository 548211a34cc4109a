/*
 * Maintains the off-screen image of an oscilloscope-like panel and decides when it is redrawn.
 * Paint fits the image to the panel, lets the derived class fill it through vDrawPlane and then
 * shows it; vForcedPaint does the same with the AutoPaint condition lifted. The remaining methods
 * are drawing helpers for the derived classes, with sizes and coordinates limited before they
 * reach the canvas.
 */
#include "ScopeScreen.h"

#include <QPainter>
#include <QResizeEvent>

#include <algorithm>
#include <cmath>
#include <utility>

TScopeScreen::TScopeScreen(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    gridColor_.SetColorNumber(static_cast<uint32_t>(clGreen));
    zerolineColor_.SetColorNumber(static_cast<uint32_t>(clWhite));
    backgroundColor_.SetColorNumber(static_cast<uint32_t>(clBlack));
    borderColor_.SetColorNumber(static_cast<uint32_t>(clGray));
    defaultLineColor_.SetColorNumber(static_cast<uint32_t>(clYellow));
    defaultBarColor_.SetColorNumber(static_cast<uint32_t>(RGBToColor(255, 50, 0)));
    defaultHiliteColor_.SetColorNumber(static_cast<uint32_t>(clLime));
    defaultFillColor_.SetColorNumber(static_cast<uint32_t>(clMaroon));
    resize(100, 50);
    // Qt holds back the resize event of a widget not yet shown, so the image is made here to match
    // the size set above.
    plane_ = QImage(100, 50, QImage::Format_RGB32);
    plane_.fill(Qt::black);
}

// A height of 50 with a border of 2 gives 46; with a border of 30 the result would be -10 and
// becomes 0.
uint32_t TScopeScreen::u32GetDrawAreaHeight() const
{
    const int64_t height = static_cast<int64_t>(plane_.height()) - 2 * static_cast<int64_t>(BorderPixels());
    return height > 0 ? static_cast<uint32_t>(height) : 0;
}

int32_t TScopeScreen::BorderPixels() const
{
    return static_cast<int32_t>(std::min<uint32_t>(borderWidth_, kPixelLimit));
}

int32_t TScopeScreen::ClampPixel(double coordinate)
{
    // Clamping would pass a NaN through, and converting it to an integer is undefined, so it is
    // caught first.
    if (std::isnan(coordinate))
        return -kPixelLimit;
    return static_cast<int32_t>(std::clamp(coordinate, -static_cast<double>(kPixelLimit), static_cast<double>(kPixelLimit)));
}

void TScopeScreen::Paint()
{
    if (!isVisible() || !(forced_ || AutoPaint))
        return;
    vFitPlaneToPanel();
    if (plane_.isNull())
        return; // a panel without height or width has nothing to draw on
    vDrawPlane();
    // Must follow vDrawPlane, because paintEvent copies the image as it stands.
    repaint();
}

void TScopeScreen::ClearPlane()
{
    vFitPlaneToPanel();
    if (plane_.isNull())
        return;
    TCanvas canvas(plane_);
    vClearPlane(canvas);
}

// The flag is lowered again at once, so later setter calls depend on AutoPaint as before.
void TScopeScreen::vForcedPaint()
{
    forced_ = true;
    Paint();
    forced_ = false;
}

void TScopeScreen::vClearBorderAndBackground(TCanvas& canvas) const
{
    const int w = plane_.width();
    const int h = plane_.height();
    // Limits the border to the image: on 100 by 50 a width of 80 becomes 50, which fills
    // everything with the border colour.
    const int b = std::min({BorderPixels(), w, h});
    canvas.SetBrush(BackgroundColor());
    canvas.FillRect(0, 0, w, h);
    canvas.SetBrush(BorderColor());
    canvas.FillRect(0, 0, w, b);
    canvas.FillRect(0, h - b, w, h);
    canvas.FillRect(0, 0, b, h);
    canvas.FillRect(w - b, 0, w, h);
    canvas.SetBrush(BackgroundColor());
}

void TScopeScreen::vDrawZerolineAt(TCanvas& canvas, int32_t y) const
{
    canvas.SetPen(static_cast<int>(std::min<uint32_t>(zerolineWidth_, kPixelLimit)), ZerolineColor());
    canvas.MoveTo(i32GetDrawAreaLeft(), y);
    canvas.LineTo(i32GetDrawAreaRight(), y);
}

void TScopeScreen::vDrawDot(TCanvas& canvas, int32_t x, int32_t y, uint32_t size, TColor color)
{
    // A dot wider than twice the panel covers it all the same; its stamp stays that small.
    const uint32_t largest = 2 * static_cast<uint32_t>(std::max({width(), height(), 1}));
    // Halving drops the odd pixel: size 7 gives half 3 and a stamp of 6 by 6, placed 3 pixels left
    // of and above the point.
    const int32_t half = static_cast<int32_t>(std::min(size, largest) / 2);
    dot_.Prepare(2 * half, 2 * half, color);
    dot_.Draw(canvas, x - half, y - half);
}

void TScopeScreen::vDrawBar(TCanvas& canvas, int32_t x1, int32_t y1, int32_t x2, int32_t y2)
{
    canvas.Rectangle(std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2));
}

// Returns early when the sizes match, so calling it before each drawing costs little. Area gained
// by growing is black until the next drawing.
void TScopeScreen::vFitPlaneToPanel()
{
    if (plane_.size() == size())
        return;
    QImage fitted(std::max(width(), 0), std::max(height(), 0), QImage::Format_RGB32);
    fitted.fill(Qt::black);
    // A panel without width or height yields a null image, on which a QPainter cannot work.
    if (!fitted.isNull()) {
        QPainter painter(&fitted);
        painter.drawImage(0, 0, plane_);
    }
    plane_ = std::move(fitted);
}

void TScopeScreen::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.drawImage(0, 0, ShownImage());
}

void TScopeScreen::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Only crops or extends the old picture; a fresh one needs a Paint.
    vFitPlaneToPanel();
}
