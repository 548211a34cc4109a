/*
 * Keeps a lamp's state, colours and text, and renders them into an off-screen bitmap that
 * paintEvent copies to the widget. Most setters store their value and go through Paint, while the
 * state, enabled and border setters and a resize call repaint directly; both ways end in vDraw,
 * which rebuilds the picture from the fields. Setters that can change the text's width first run
 * vApplyAutoSize. Mouse events are passed to the owner's handlers, and a completed left click goes
 * on to Click.
 */
#include "Led.h"

#include <QLayout>
#include <algorithm>
#include <QMouseEvent>
#include <QPainter>

TLed::TLed(QWidget* parent) : QWidget(parent)
{
    // vDraw covers every pixel, so Qt need not erase the widget before painting it.
    setAttribute(Qt::WA_OpaquePaintEvent);
    FLedTextFontSize = font().pointSize();
    resize(50, 50);
}

TLed::TLed(QWidget* parent, const std::string& text, _LedShape shape) : TLed(parent)
{
    FLedText = text;
    FLedShape = shape;
    FLedTextEnabled = true;
}

// Repaints even when the state stays the same, but calls OnStateChange only on a real change,
// after the fields are updated.
void TLed::vSetLedState(bool state)
{
    FPreviousState = FLedState;
    FLedState = state;
    repaint();
    if (FPreviousState != FLedState && OnStateChange)
        OnStateChange(this, FLedState);
}

void TLed::vSetBorderSize(int size)
{
    // With limits 1 and 5, a size of 0 becomes 1 and 9 becomes 5; asking for 9 when the border is
    // already 5 changes nothing.
    const int clamped = std::clamp(size, 1, 5);
    if (clamped == FBorderSize)
        return;
    FBorderSize = clamped;
    repaint();
}

void TLed::vSetEnabled(bool enabled)
{
    FEnabled = enabled;
    repaint();
}

void TLed::vSetLedText(const std::string& text)
{
    FLedText = text;
    vApplyAutoSize();
    Paint();
}

void TLed::vSetONColor(TColor color) { StoreAndPaint(FONColor, color); }
void TLed::vSetOFFColor(TColor color) { StoreAndPaint(FOFFColor, color); }
void TLed::vSetBGColor(TColor color) { StoreAndPaint(FBGColor, color); }
void TLed::vSetBorderColor(TColor color) { StoreAndPaint(FBorderColor, color); }
void TLed::vSetColorDisabled(TColor color) { StoreAndPaint(FDisabledColor, color); }
void TLed::vSetLedTextFontColor(TColor color) { StoreAndPaint(FLedTextFontColor, color); }
void TLed::vSetLedShape(_LedShape shape) { StoreAndPaint(FLedShape, shape); }

void TLed::vSetLedTextFontStyle(TFontStyles style)
{
    FLedTextFontStyle = style;
    vApplyAutoSize();
    Paint();
}

void TLed::vSetLedTextFontSize(int size)
{
    FLedTextFontSize = size;
    vApplyAutoSize();
    Paint();
}

void TLed::vSetAutoSize(bool autoSize)
{
    FAutoSize = autoSize;
    vApplyAutoSize();
    Paint();
}

void TLed::vSetLedTextEnabled(bool enabled)
{
    FLedTextEnabled = enabled;
    vApplyAutoSize();
    Paint();
}

QFont TLed::TextFont() const
{
    return FontWithStyles(font(), FLedTextFontSize, FLedTextFontStyle);
}

// Only ever widens: a text 60 pixels wide in an LED of width 50 gives 66, while a text of 40
// leaves it at 50. The height is kept.
void TLed::vApplyAutoSize()
{
    if (!FAutoSize || !FLedTextEnabled)
        return;
    const bool filled = parentWidget() != nullptr && parentWidget()->layout() != nullptr &&
                        parentWidget()->layout()->indexOf(this) >= 0;
    if (filled)
        return;
    // A canvas needs an image to measure text on; nothing is drawn here, so one pixel is enough.
    QImage probe(1, 1, QImage::Format_RGB32);
    TCanvas canvas(probe);
    canvas.SetFont(TextFont(), FLedTextFontColor);
    const int textWidth = canvas.TextExtent(FLedText).width();
    if (width() - 6 < textWidth)
        resize(textWidth + 6, height());
}

void TLed::vDraw()
{
    const int w = width();
    const int h = height();
    if (bitmap_.size() != QSize(w, h))
        bitmap_ = QImage(w, h, QImage::Format_RGB32);
    TCanvas canvas(bitmap_);
    // The whole area gets the background first, since a circle leaves the corners uncovered.
    canvas.SetPen(1, FBGColor);
    canvas.SetBrush(FBGColor);
    canvas.Rectangle(0, 0, w, h);
    // Disabled wins over on and off, so the lamp state is hidden but kept.
    const TColor state = !FEnabled ? FDisabledColor : FLedState ? FONColor : FOFFColor;
    canvas.SetBrush(state);
    canvas.SetPen(FBorderSize, FBorderColor);
    QSize extent;
    if (FLedTextEnabled) {
        canvas.SetFont(TextFont(), FLedTextFontColor);
        extent = canvas.TextExtent(FLedText);
    }
    if (FLedShape == lsCircle)
        canvas.Ellipse(0, 0, w, h);
    else
        canvas.Rectangle(0, 0, w, h);
    if (FLedTextEnabled && !FLedText.empty())
        canvas.TextOut(w / 2 - extent.width() / 2, h / 2 - extent.height() / 2, FLedText);
}

// While hidden no paintEvent would come, so the bitmap is drawn directly and Bitmap() still
// reflects the new value.
void TLed::Paint()
{
    if (isVisible())
        repaint();
    else
        vDraw();
}

void TLed::paintEvent(QPaintEvent*)
{
    vDraw();
    QPainter painter(this);
    painter.drawImage(QPoint(0, 0), bitmap_);
}

void TLed::resizeEvent(QResizeEvent*)
{
    repaint();
}

void TLed::Click()
{
    if (!FEnabled)
        return;
    // The toggle comes first, so OnStateChange runs before OnLedClick, which already sees the new
    // state.
    if (ChangeStateOnClick)
        vSetLedState(!bGetLedState());
    if (OnLedClick)
        OnLedClick(this);
}

void TLed::mousePressEvent(QMouseEvent* event)
{
    // Set anew on each press, so pressing another button while the left one is held cancels the
    // click.
    pressed_ = event->button() == Qt::LeftButton;
    if (OnMouseDown)
        OnMouseDown(this, event->button(), event->position().toPoint().x(), event->position().toPoint().y());
}

void TLed::mouseReleaseEvent(QMouseEvent* event)
{
    const QPoint at = event->position().toPoint();
    if (OnMouseUp)
        OnMouseUp(this, event->button(), at.x(), at.y());
    // A click: the left button pressed and released over the LED.
    if (event->button() == Qt::LeftButton && pressed_ && rect().contains(at)) {
        pressed_ = false;
        Click();
    }
}
