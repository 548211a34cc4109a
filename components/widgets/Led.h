#pragma once
// A lamp that is on, off or disabled: a circle or a rectangle in its state's colour, optionally
// with a centred text, optionally toggled by a click. Drawn into a bitmap of its own size, which
// reaches the screen in one copy. Its Enabled is its own: a disabled LED is painted in
// DisabledColor and ignores clicks, while still receiving the mouse. Main thread only.
#include "Canvas.h"
#include "Color.h"

#include <QImage>
#include <QWidget>

#include <functional>
#include <string>

enum _LedShape { lsCircle = 0, lsRectangle = 1 };

class TLed : public QWidget {
public:
    explicit TLed(QWidget* parent = nullptr);
    TLed(QWidget* parent, const std::string& text, _LedShape shape);

    void vSetLedState(bool state);
    bool bGetLedState() const { return FLedState; }
    // Kept within 1..5; only a change repaints.
    void vSetBorderSize(int size);
    void vSetEnabled(bool enabled);
    bool Enabled() const { return FEnabled; }
    // These store unchecked and paint at once.
    void vSetLedText(const std::string& text);
    void vSetONColor(TColor color);
    void vSetOFFColor(TColor color);
    void vSetBGColor(TColor color);
    void vSetBorderColor(TColor color);
    void vSetColorDisabled(TColor color);
    void vSetLedTextFontColor(TColor color);
    void vSetLedTextFontStyle(TFontStyles style);
    void vSetLedTextFontSize(int size);
    void vSetLedShape(_LedShape shape);
    void vSetAutoSize(bool autoSize);
    void vSetLedTextEnabled(bool enabled);

    TColor BorderColor() const { return FBorderColor; }
    TColor ONColor() const { return FONColor; }
    TColor OFFColor() const { return FOFFColor; }
    TColor BGColor() const { return FBGColor; }
    TColor DisabledColor() const { return FDisabledColor; }
    TColor LedTextFontColor() const { return FLedTextFontColor; }
    _LedShape LedShape() const { return FLedShape; }
    TFontStyles LedTextFontStyle() const { return FLedTextFontStyle; }
    const std::string& Caption() const { return FLedText; }
    const std::string& LedText() const { return FLedText; }
    int LedTextFontSize() const { return FLedTextFontSize; }
    int BorderSize() const { return FBorderSize; }
    bool AutoSize() const { return FAutoSize; }
    bool LedTextEnabled() const { return FLedTextEnabled; }

    // Draws into the bitmap; Paint draws and shows at once (only draws while not shown).
    void vDraw();
    void Paint();
    // The click rules: nothing while disabled; toggles when ChangeStateOnClick; then OnLedClick.
    void Click();
    const QImage& Bitmap() const { return bitmap_; }

    bool ChangeStateOnClick = false;
    std::function<void(TLed*)> OnLedClick;
    std::function<void(TLed*, bool)> OnStateChange;
    std::function<void(TLed*, Qt::MouseButton, int, int)> OnMouseDown;
    std::function<void(TLed*, Qt::MouseButton, int, int)> OnMouseUp;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    template <class T>
    void StoreAndPaint(T& field, T value)
    {
        field = value;
        Paint();
    }
    QFont TextFont() const;
    // Widens the LED to its text, unless a layout of its parent makes it fill its place.
    void vApplyAutoSize();

    QImage bitmap_;
    bool pressed_ = false;
    TColor FBorderColor = clBlack;
    TColor FONColor = clLime;
    TColor FOFFColor = clGreen;
    TColor FBGColor = clBtnFace;
    TColor FDisabledColor = clGray;
    TColor FLedTextFontColor = clWindowText;
    _LedShape FLedShape = lsCircle;
    TFontStyles FLedTextFontStyle = 0;
    std::string FLedText;
    int FLedTextFontSize = 8;
    int FBorderSize = 1;
    bool FAutoSize = false;
    bool FLedState = false;
    bool FPreviousState = false;
    bool FEnabled = true;
    bool FLedTextEnabled = false;
};
