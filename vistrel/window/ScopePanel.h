#pragma once
// The trend-graph panel of the monitoring program: time series of numbers (TScopeSeries) against
// a date-time axis, like an oscilloscope screen. It draws border and background, a value grid
// and a time grid, value and time labels, a zero line, every visible series in one of four
// styles with optional dots, and on request a crosshair that follows the mouse.
//
// Everything is drawn into an off-screen image that paintEvent only copies, and only when the
// owner asks (ForcePaint, SetEndTime) or AutoPaint is set. The crosshair is drawn over a copy of
// that image, so mouse movement never redraws the series, and the next drawing removes it.
//
// The owner writes the time window, the axis and the series list directly; the panel does not
// own its series and does not tell them when it is destroyed: the owner calls RemoveAllSeries
// first. Drawing never loops without end and never turns a value into an undefined pixel, also
// for a panel without height, a window of one second or less, or a window of zero length.
//
// Main thread only. XToDate and YToValue raise Exception when the result is not a number.
#include "ScopeScreen.h"
#include "ScopeSeries.h"
#include "ShiftState.h"

#include "Canvas.h"
#include "DateTime.h"
#include "Point.h"

#include <QImage>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

using TdSeriesVector = std::vector<TScopeSeries*>;

class TScopePanel : public TScopeScreen, public TScopeSeriesPanel {
public:
    explicit TScopePanel(QWidget* parent = nullptr);
    ~TScopePanel() override;

    // Shows the series too and registers the panel with it; returns it. The value labels carry
    // a unit only while every series of the panel has the same unit text. Null adds nothing.
    TScopeSeries* AddSeries(TScopeSeries* series);
    // Lets go of every series and draws an empty screen into the image without showing it.
    void RemoveAllSeries();
    // Draws now, whatever AutoPaint says.
    void ForcePaint() override;
    // Moves the window to end at time, keeping its length (with FitAll only the end moves), and
    // draws.
    void SetEndTime(TDateTime time);

    // Pixel positions of a value and of a time, truncated toward zero and clamped
    // (ClampPixel). A time within a second of a window of one second or less has no position of
    // its own: the last computed x is returned.
    int32_t i32ValueToY(double value) const;
    int32_t i32DateToX(TDateTime time);
    // The time and the value at a pixel position.
    TDateTime XToDate(int x) const;
    double YToValue(int y) const;

    // The crosshair at (x, y) over a copy of the image, shown until the next drawing.
    void vDrawCursor(int x, int y);

    // --- properties
    _SeriesStyle DefaultSeriesStyle = ssLINE; // stored only
    _SeriesAlign DefaultSeriesAlign = saLEFT; // stored only
    TColor TextColor() const { return static_cast<TColor>(textColor_.GetColor()); }
    void SetTextColor(TColor color) { textColor_.SetColorNumber(static_cast<uint32_t>(color)); }
    bool DrawCoordinates = true;
    bool CursorEnabled = false;
    bool FitAll = false;
    std::function<void(TScopePanel*, TShiftState, int, int)> OnMouseMove;
    std::function<void(TScopePanel*)> OnDblClick;

    // --- state the owner reads and writes
    TdSeriesVector Series;
    std::string UnitText;
    TDateTime StartTime;
    TDateTime EndTime;
    TDateTime GridTime;     // between vertical grid lines, chosen by each grid drawing
    double MaxValue = 100.0;
    double MinValue = -135.0;
    double ValueStep = 1.0; // between horizontal grid lines, chosen by each grid drawing
    int32_t LabelStep = 0;  // the grid step in whole seconds, aligning the time labels
    std::string ScopeKey;
    // Where the mouse last moved or double-clicked over the panel.
    TPoint MousePosition;

    bool bCursorShown() const { return cursorShown_; }

protected:
    void vDrawPlane() override;
    void vClearPlane(TCanvas& canvas) override;
    const QImage& ShownImage() const override { return cursorShown_ ? cursorPlane_ : plane_; }
    void resizeEvent(QResizeEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    void vDrawGrid(TCanvas& canvas);
    // Chooses GridTime and LabelStep: the first step whose lines lie at least 10 pixels apart.
    void vChooseTimeStep();
    // Chooses ValueStep (1, 10, 100, ...); false when the draw area has no height for a grid.
    bool bChooseValueStep();
    void vDrawValueLines(TCanvas& canvas);
    void vDrawTimeLines(TCanvas& canvas);
    void vDrawCoordinates(TCanvas& canvas);
    // False, drawing nothing, when the label's y lies above `above` or below `below`.
    bool bDrawValueLabel(TCanvas& canvas, double value, int32_t above, int32_t below);
    void vDrawTimeLabels(TCanvas& canvas);
    void vDrawZeroline(TCanvas& canvas);
    void vDraw(TCanvas& canvas, const TScopeSeries& series);
    void vDrawSeries(TCanvas& canvas, const TScopeSeries& series);
    void vDrawWidebar(TCanvas& canvas, const TScopeSeries& series);
    void vDrawHilite(TCanvas& canvas, int32_t x, int32_t y, const TScopeSeries& series);
    TPoint PointOf(const TSeriesValue& value);
    int32_t DrawAreaHeight() const { return static_cast<int32_t>(u32GetDrawAreaHeight()); }
    // EndTime with its time of day rounded down to a whole multiple of seconds.
    TDateTime AlignedEndTime(int32_t seconds) const;

    TRGBColor textColor_;
    QImage cursorPlane_;
    bool cursorShown_ = false;
    bool valueGrid_ = false; // the last grid drawing found a value step
    int32_t lastX_ = 0;      // the x last computed by i32DateToX
    TTextLayoutCache labelTexts_;
};
