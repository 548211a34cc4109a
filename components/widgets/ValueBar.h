#pragma once
// A horizontal gauge that fills from the left in proportion to Value / Max, coloured by low,
// normal and high zones, with a needle at the value's end and an optional centred text. Drawn
// into a bitmap of its own size, which reaches the screen in one copy. The range setters keep
// 0 <= Min <= LowPoint < HighPoint <= Max. Main thread only.
#include "Canvas.h"
#include "Color.h"

#include <QImage>
#include <QWidget>

#include <functional>
#include <string>

enum TdValueBarMode { vbmVALUEBAR = 0, vbmSTATUSBAR = 1 };

class TValueBar : public QWidget {
public:
    explicit TValueBar(QWidget* parent = nullptr);

    // A negative value is ignored; otherwise clamped into [Min, Max]. A value that differs from
    // the one before repaints and fires OnChanged.
    void vSetValue(int value);
    void vSetMin(int value);
    void vSetMax(int value);
    void vSetLowPoint(int value);
    void vSetHighPoint(int value);
    // These store unchecked and paint at once.
    void vSetTextFontSize(int size);
    void vSetText(const std::string& text);
    void vSetTextFontStyle(TFontStyles style);
    void vSetTextFontColor(TColor color);
    void vSetBorderColor(TColor color);
    void vSetNeedleColor(TColor color);
    void vSetLowColor(TColor color);
    void vSetMainColor(TColor color);
    void vSetHighColor(TColor color);
    void vSetBGColor(TColor color);
    void vSetNeedleWidth(int width);
    void vSetBorderWidth(int width);
    void vSetTextEnabled(bool enabled);
    void vSetNeedleEnabled(bool enabled);
    void vSetShowDesignBar(bool show);
    void vSetValueBarMode(TdValueBarMode mode);

    int Value() const { return FValue; }
    int Min() const { return FMin; }
    int Max() const { return FMax; }
    int LowPoint() const { return FLowPoint; }
    int HighPoint() const { return FHighPoint; }
    const std::string& Text() const { return FText; }
    const std::string& Caption() const { return FText; }
    int TextFontSize() const { return FTextFontSize; }
    TFontStyles TextFontStyle() const { return FTextFontStyle; }
    TColor TextFontColor() const { return FTextFontColor; }
    TColor BorderColor() const { return FBorderColor; }
    TColor NeedleColor() const { return FNeedleColor; }
    TColor LowColor() const { return FLowColor; }
    TColor MainColor() const { return FMainColor; }
    TColor HighColor() const { return FHighColor; }
    TColor BgColor() const { return FBgColor; }
    int NeedleWidth() const { return FNeedleWidth; }
    int BorderWidth() const { return FBorderWidth; }
    bool TextEnabled() const { return FTextEnabled; }
    bool NeedleEnabled() const { return FNeedleEnabled; }
    bool ShowDesignBar() const { return FShowDesignBar; }
    TdValueBarMode ValueBarMode() const { return FValueBarMode; }

    void vDraw();
    // Nothing while the bar is not shown; otherwise draws and shows at once.
    void Paint();
    const QImage& Bitmap() const { return bitmap_; }

    std::function<void(TValueBar*)> OnChanged;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    template <class T>
    void StoreAndPaint(T& field, T value)
    {
        field = value;
        Paint();
    }
    void vDrawValue(TCanvas& canvas, int w, int h);
    void vDrawZones(TCanvas& canvas, int w, int h);

    QImage bitmap_;
    TFontStyles FTextFontStyle = 0;
    TColor FNeedleColor = clBlack;
    TColor FBorderColor = clBlack;
    TColor FBgColor = clWhite;
    TColor FLowColor = clYellow;
    TColor FMainColor = clTeal;
    TColor FHighColor = clRed;
    TColor FTextFontColor = clWindowText;
    TdValueBarMode FValueBarMode = vbmVALUEBAR;
    std::string FText;
    int FTextFontSize = 8;
    int FValue = 0;
    int FMin = 0;
    int FMax = 100;
    int FLowPoint = 20;
    int FHighPoint = 80;
    int FNeedleWidth = 1;
    int FBorderWidth = 1;
    bool FTextEnabled = false;
    bool FNeedleEnabled = true;
    bool FShowDesignBar = false;
};
