/*
 * Paints a gauge into an off-screen image and copies that to the widget. Setters change a field
 * and then repaint, which comes back through paintEvent to vDraw, so the image is rebuilt on each
 * paint. vDraw lays down background, value or zones, text and border in that order, later layers
 * over earlier ones. The range setters adjust each other so that Max, the divisor of the scale,
 * stays above zero.
 */
#include "ValueBar.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

int Truncated(float value)
{
    return static_cast<int>(std::trunc(value));
}

} // namespace

TValueBar::TValueBar(QWidget* parent) : QWidget(parent)
{
    // paintEvent covers the whole widget with the image, so Qt need not erase the background
    // first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    FTextFontSize = font().pointSize();
    resize(100, 20);
}

void TValueBar::vSetValue(int value)
{
    if (value < 0)
        return;
    const int before = FValue;
    FValue = std::clamp(value, FMin, FMax);
    // Compared with the argument: a value clamped to the one held still counts as a change.
    if (value != before) {
        // On a visible bar this paints before it returns, so OnChanged runs with the new value
        // stored and shown.
        repaint();
        if (OnChanged)
            OnChanged(this);
    }
}

void TValueBar::vSetMin(int value)
{
    if (value < 0)
        return;
    FMin = std::min(value, FLowPoint);
    repaint();
}

void TValueBar::vSetMax(int value)
{
    if (value < 0)
        return;
    // A maximum below the high point pulls that point down first and ends where it stops. With low
    // 20 and high 80, 50 gives 50 for both, while 10 gives 21 for both, one above the low point.
    if (value < FHighPoint) {
        vSetHighPoint(value);
        FMax = FHighPoint;
    } else {
        FMax = value;
    }
    repaint();
}

void TValueBar::vSetLowPoint(int value)
{
    if (value < 0)
        return;
    // At or above the high point it stops one below: 90 with a high point of 80 gives 79.
    if (value < FMin)
        FLowPoint = FMin;
    else if (value >= FHighPoint)
        FLowPoint = FHighPoint - 1;
    else
        FLowPoint = value;
    repaint();
}

void TValueBar::vSetHighPoint(int value)
{
    if (value < 0)
        return;
    // Going past Max moves Max too: 120 sets both to 120. The two setters cannot keep calling each
    // other, because a value above Max is also above the high point and vSetMax then just stores
    // it.
    if (value > FMax) {
        vSetMax(value);
        FHighPoint = FMax;
    } else if (value <= FLowPoint) {
        FHighPoint = FLowPoint + 1;
    } else {
        FHighPoint = value;
    }
    repaint();
}

void TValueBar::vSetTextFontSize(int size) { StoreAndPaint(FTextFontSize, size); }
void TValueBar::vSetText(const std::string& text) { StoreAndPaint(FText, text); }
void TValueBar::vSetTextFontStyle(TFontStyles style) { StoreAndPaint(FTextFontStyle, style); }
void TValueBar::vSetTextFontColor(TColor color) { StoreAndPaint(FTextFontColor, color); }
void TValueBar::vSetBorderColor(TColor color) { StoreAndPaint(FBorderColor, color); }
void TValueBar::vSetNeedleColor(TColor color) { StoreAndPaint(FNeedleColor, color); }
void TValueBar::vSetLowColor(TColor color) { StoreAndPaint(FLowColor, color); }
void TValueBar::vSetMainColor(TColor color) { StoreAndPaint(FMainColor, color); }
void TValueBar::vSetHighColor(TColor color) { StoreAndPaint(FHighColor, color); }
void TValueBar::vSetBGColor(TColor color) { StoreAndPaint(FBgColor, color); }
void TValueBar::vSetNeedleWidth(int width) { StoreAndPaint(FNeedleWidth, width); }
void TValueBar::vSetBorderWidth(int width) { StoreAndPaint(FBorderWidth, width); }
void TValueBar::vSetTextEnabled(bool enabled) { StoreAndPaint(FTextEnabled, enabled); }
void TValueBar::vSetNeedleEnabled(bool enabled) { StoreAndPaint(FNeedleEnabled, enabled); }
void TValueBar::vSetShowDesignBar(bool show) { StoreAndPaint(FShowDesignBar, show); }
void TValueBar::vSetValueBarMode(TdValueBarMode mode) { StoreAndPaint(FValueBarMode, mode); }

void TValueBar::vDraw()
{
    const int w = width();
    const int h = height();
    if (bitmap_.size() != QSize(w, h))
        bitmap_ = QImage(w, h, QImage::Format_RGB32);
    TCanvas canvas(bitmap_);
    // Every drawing starts with a 1-pixel pen, so one state always paints one way.
    canvas.SetPen(1, FBorderColor);
    canvas.SetBrush(FBgColor);
    canvas.Rectangle(0, 0, w, h);
    if (FShowDesignBar)
        vDrawZones(canvas, w, h);
    else
        vDrawValue(canvas, w, h);
    if (FTextEnabled && !FText.empty()) {
        canvas.SetFont(FontWithStyles(font(), FTextFontSize, FTextFontStyle), FTextFontColor);
        canvas.SetBrushClear();
        const QSize extent = canvas.TextExtent(FText);
        canvas.TextOut(w / 2 - extent.width() / 2, h / 2 - extent.height() / 2, FText);
    }
    canvas.SetPen(FBorderWidth, FBorderColor);
    canvas.SetBrushClear();
    // An even pen has no middle pixel, so its far corner goes one further: width 3 runs from 1,1
    // to w-1,h-1, width 2 from 1,1 to w,h.
    const int r = FBorderWidth / 2;
    if (FBorderWidth > 0 && FBorderWidth % 2 == 1)
        canvas.Rectangle(r, r, w - r, h - r);
    else
        canvas.Rectangle(r, r, w - r + 1, h - r + 1);
}

void TValueBar::vDrawValue(TCanvas& canvas, int w, int h)
{
    // A width of 200 with Max 100 and value 30 puts the edge at 60. At 2 pixels or less neither
    // bar nor needle is drawn.
    const float f = static_cast<float>(w) / static_cast<float>(FMax) * static_cast<float>(FValue);
    if (!(f > 2))
        return;
    TColor colour = FMainColor;
    if (FValueBarMode == vbmVALUEBAR && FValue < FLowPoint)
        colour = FLowColor;
    else if (FValueBarMode == vbmVALUEBAR && FValue > FHighPoint)
        colour = FHighColor;
    canvas.SetPen(canvas.PenWidth(), colour);
    canvas.SetBrush(colour);
    // At Max the width is used directly, because the float product may round just below it and
    // truncation would lose a pixel.
    canvas.Rectangle(0, 0, FValue == FMax ? w : Truncated(f), h);
    if (!FNeedleEnabled)
        return;
    canvas.SetPen(FNeedleWidth, FNeedleColor);
    canvas.SetBrush(FNeedleColor);
    const int x = Truncated(f) - FNeedleWidth / 2;
    canvas.MoveTo(x, 1);
    canvas.LineTo(x, h - 1);
}

void TValueBar::vDrawZones(TCanvas& canvas, int w, int h)
{
    // The main colour fills the width and the end zones go over it. With width 200, low 20, high
    // 80 and Max 100, low covers 0 to 40 and high 160 to 200.
    canvas.SetPen(canvas.PenWidth(), FMainColor);
    canvas.SetBrush(FMainColor);
    canvas.Rectangle(0, 0, w, h);
    if (FValueBarMode == vbmSTATUSBAR)
        return;
    const float scale = static_cast<float>(w) / static_cast<float>(FMax);
    float g = scale * static_cast<float>(w);
    if (g > 2) {
        g = scale * static_cast<float>(FLowPoint);
        canvas.SetPen(canvas.PenWidth(), FLowColor);
        canvas.SetBrush(FLowColor);
        canvas.Rectangle(0, 0, Truncated(g), h);
    }
    if (static_cast<float>(w - 2) > g) {
        const float high = scale * static_cast<float>(FHighPoint);
        canvas.SetPen(canvas.PenWidth(), FHighColor);
        canvas.SetBrush(FHighColor);
        canvas.Rectangle(Truncated(high), 0, w, h);
    }
}

void TValueBar::Paint()
{
    if (isVisible())
        repaint();
}

void TValueBar::paintEvent(QPaintEvent*)
{
    vDraw();
    QPainter painter(this);
    painter.drawImage(QPoint(0, 0), bitmap_);
}
