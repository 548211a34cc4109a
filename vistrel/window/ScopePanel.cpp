/*
 * Turns a time window, a value axis and a list of series into pixels in an off-screen image, and
 * turns mouse positions back into times and values. A drawing starts in vDrawPlane, which clears
 * the image, draws the grid, then labels, the zero line and the series. The grid step comes first
 * because the labels read the GridTime, LabelStep, ValueStep and valueGrid_ it leaves in members.
 * i32ValueToY and i32DateToX place everything that belongs to a value or a time, so changing the
 * window or the axis needs a new drawing before the picture follows.
 */
#include "ScopePanel.h"

#include "DebugTrace.h"
#include "Exception.h"
#include "SysUtils.h"

#include <QMouseEvent>

#include <cmath>
#include <cstdlib>
#include <iterator>

namespace {

constexpr double kSecondsPerDay = 86400.0;
// Times count in days, so a second is about 0.0000116 and a step in seconds is multiplied by this
// before it is added to a time.
constexpr double kOneSecond = 1.0 / kSecondsPerDay;
constexpr int64_t kMillisecondsPerDay = 86400000;
// The grid steps in seconds, tried in this order: 1 s, 10 s, 1 min, 5 min, 30 min, 1 h, 5 h,
// 12 h, 24 h and 30 days.
constexpr int32_t kTimeSteps[] = {1, 10, 60, 300, 1800, 3600, 18000, 43200, 86400, 2592000};
// Grid lines closer than this are too dense; the next step is tried.
constexpr int32_t kMinGridSpacing = 10;
// The longest window of valid dates (years 1 to 9999) holds fewer than 122 000 steps of 30 days;
// times beyond are no dates and must not keep a drawing going.
constexpr int kMaxTimeSteps = 200000;
// Value lines and labels lie at least 10 pixels apart on a sound axis; this many are far beyond
// any screen and end the drawing of an axis without extent.
constexpr int kMaxValueLines = 100000;
// Time labels use dates from this grid step on.
constexpr double kDateLabelsFrom = 1.1;

// The drawing traces are bare texts for a developer; they cost nothing while the trace is off.
bool TraceOn()
{
    return DebugTraceMode() != 0;
}

void Trace(const char* text)
{
    if (TraceOn())
        WriteDebuggerOutput(text);
}

} // namespace

TScopePanel::TScopePanel(QWidget* parent) : TScopeScreen(parent)
{
    // Without tracking, Qt reports mouse moves only while a button is held, and the crosshair
    // would not follow a free mouse.
    setMouseTracking(true);
    textColor_.SetColorNumber(static_cast<uint32_t>(clSilver));
    EndTime = Now();
    // The first window is the five minutes up to now, until the owner sets another.
    StartTime = EndTime - 5 * 60 * kOneSecond;
    GridTime = 5 * kOneSecond;
    cursorPlane_ = plane_;
}

TScopePanel::~TScopePanel() = default;

TScopeSeries* TScopePanel::AddSeries(TScopeSeries* series)
{
    if (series == nullptr)
        return nullptr;
    Series.push_back(series);
    series->AddPanel(this);
    // The first series sets the unit and a differing one clears it. Once cleared it stays so:
    // after "V" and "A", another "V" is compared with the empty text and clears it again. An
    // emptied list starts afresh with the next series.
    if (Series.size() == 1)
        UnitText = series->UnitText;
    else if (series->UnitText != UnitText)
        UnitText.clear();
    return series;
}

void TScopePanel::RemoveAllSeries()
{
    for (TScopeSeries* series : Series)
        series->RemovePanel(this);
    Series.clear();
    ClearPlane();
}

void TScopePanel::ForcePaint()
{
    vForcedPaint();
}

void TScopePanel::SetEndTime(TDateTime time)
{
    // The old length must be taken before EndTime changes. A window from 10:00 to 10:05 moved to
    // 10:07 becomes 10:02 to 10:07; with FitAll it becomes 10:00 to 10:07.
    if (!FitAll)
        StartTime = time - (EndTime - StartTime);
    EndTime = time;
    ForcePaint();
}

// --- coordinates

int32_t TScopePanel::i32ValueToY(double value) const
{
    const double height = u32GetDrawAreaHeight();
    // Pixels count downward, so larger values get smaller y. With the default axis of -135 to 100,
    // a bottom of 235 and a height of 235, the value 0 lies at 235 - 235 * 135 / 235 = 100. Equal
    // MinValue and MaxValue divide by zero, and ClampPixel has to deal with the result.
    return ClampPixel(i32GetDrawAreaBottom() - height * (value - MinValue) / (MaxValue - MinValue));
}

int32_t TScopePanel::i32DateToX(TDateTime time)
{
    const double span = EndTime - StartTime;
    // In a window longer than a second every time is computed, also one before the start. In a
    // shorter one only times more than a second past the start are, which keeps tiny spans out of
    // the division for the rest. Since the fallback is lastX_, the result then depends on the call
    // before, and the method cannot be const.
    if (time - StartTime > kOneSecond || span > kOneSecond) {
        lastX_ = ClampPixel(i32GetDrawAreaLeft() + u32GetDrawAreaWidth() * (time - StartTime) / span);
        return lastX_;
    }
    // Tested here rather than left to Trace, so that the text is not built while the trace is off.
    if (TraceOn())
        WriteDebuggerOutput("i32DateToX : date: " + TimeToStr(time));
    return lastX_;
}

TDateTime TScopePanel::XToDate(int x) const
{
    const int right = i32GetDrawAreaRight();
    const int left = i32GetDrawAreaLeft();
    const double width = right == left ? 0.0001 : static_cast<double>(right - left);
    const TDateTime time = StartTime + (x - left) / width * (EndTime - StartTime);
    if (!std::isfinite(time))
        throw Exception("FP Error in XToDate, DrawAreaRight = " + IntToStr(right) + " DrawAreaLeft = " + IntToStr(left));
    return time;
}

double TScopePanel::YToValue(int y) const
{
    const int bottom = i32GetDrawAreaBottom();
    const int top = i32GetDrawAreaTop();
    const double height = bottom == top ? 0.0001 : static_cast<double>(bottom - top);
    // The inverse of i32ValueToY: with top 0, bottom 235 and the default axis, y = 100 gives -135
    // + 235 * 135 / 235 = 0.
    const double value = MinValue + (MaxValue - MinValue) * (bottom - y) / height;
    if (!std::isfinite(value))
        throw Exception("FP Error in YToValue, DrawAreaBottom = " + IntToStr(bottom) + " DrawAreaTop = " + IntToStr(top));
    return value;
}

TPoint TScopePanel::PointOf(const TSeriesValue& value)
{
    return TPoint(i32DateToX(value.Time), i32ValueToY(value.Value));
}

TDateTime TScopePanel::AlignedEndTime(int32_t seconds) const
{
    // Split as the date-time texts do: to the nearest millisecond, which is then dropped.
    if (!std::isfinite(EndTime) || std::fabs(EndTime) > 1e9 || seconds <= 0)
        return EndTime;
    // The limit of 1e9 days above keeps this product within 8.64e16, which an int64_t holds.
    const auto milliseconds = static_cast<int64_t>(std::nearbyint(EndTime * kMillisecondsPerDay));
    const int64_t day = milliseconds / kMillisecondsPerDay;
    // The remainder is negative for a time before day zero, but the time of day counts forward
    // there too, hence the absolute value.
    int64_t secondOfDay = std::llabs(milliseconds % kMillisecondsPerDay) / 1000;
    // For 14:23:47 and a step of 300 s, 51827 loses 227 and becomes 51600, which is 14:20:00.
    // Steps of a day or more take away the whole time of day, so their lines start at the last
    // midnight.
    secondOfDay -= secondOfDay % seconds;
    return ComposeDateTime(static_cast<double>(day), secondOfDay / kSecondsPerDay);
}

// --- drawing

void TScopePanel::vDrawPlane()
{
    // The crosshair belongs to the image about to be replaced; from here on ShownImage returns
    // plane_ again.
    cursorShown_ = false;
    TCanvas canvas(plane_);
    canvas.SetTextCache(&labelTexts_);
    vClearPlane(canvas);
    if (DrawCoordinates)
        vDrawCoordinates(canvas);
    vDrawZeroline(canvas);
    // Series are drawn in list order, so a later one covers an earlier one.
    for (const TScopeSeries* series : Series)
        vDraw(canvas, *series);
}

void TScopePanel::vClearPlane(TCanvas& canvas)
{
    vClearBorderAndBackground(canvas);
    vDrawGrid(canvas);
}

void TScopePanel::vDrawGrid(TCanvas& canvas)
{
    Trace("vDrawGrid");
    canvas.SetPen(1, GridColor());
    vChooseTimeStep();
    // When no step is found, ValueStep keeps its old value; valueGrid_ tells vDrawCoordinates not
    // to use it.
    valueGrid_ = bChooseValueStep();
    if (valueGrid_)
        vDrawValueLines(canvas);
    vDrawTimeLines(canvas);
}

void TScopePanel::vChooseTimeStep()
{
    GridTime = kTimeSteps[0] * kOneSecond;
    LabelStep = kTimeSteps[0];
    // The first test takes the x of one step after the start itself, not a width.
    int32_t spacing = i32DateToX(StartTime + GridTime);
    if (spacing == 0)
        spacing = 1;
    // A 300 s window over 600 pixels, with the draw area starting at x = 0, gives 2 pixels for 1 s
    // and 20 for 10 s, so 10 s is chosen. If even 30 days is too dense, that last step stays.
    for (auto step = std::next(std::begin(kTimeSteps)); spacing < kMinGridSpacing && step != std::end(kTimeSteps); ++step) {
        GridTime = *step * kOneSecond;
        LabelStep = *step;
        spacing = i32DateToX(StartTime + 2 * GridTime) - i32DateToX(StartTime + GridTime);
    }
}

bool TScopePanel::bChooseValueStep()
{
    // Without height no step is ever wide enough.
    if (DrawAreaHeight() <= 0)
        return false;
    Trace("vDrawGrid while loop Float64");
    double step = 0.1;
    // The first step tried is 1. With 235 pixels for an axis of 235 units, 1 gives 1 pixel and 10
    // gives 10, so 10 is chosen. Where MaxValue is below MinValue the difference is not positive,
    // so the step grows to infinity and there is no value grid.
    do
        step *= 10;
    while (i32ValueToY(0) - i32ValueToY(step) < kMinGridSpacing && std::isfinite(step));
    if (!std::isfinite(step))
        return false; // an axis without extent
    ValueStep = step;
    return true;
}

void TScopePanel::vDrawValueLines(TCanvas& canvas)
{
    const int32_t left = i32GetDrawAreaLeft();
    const int32_t right = i32GetDrawAreaRight();
    const int32_t bottom = i32GetDrawAreaBottom();
    const int32_t top = i32GetDrawAreaTop();
    // The zero line is not part of the grid; the last line beyond each edge is drawn as well.
    // A line that does not move away from the one before (an axis of infinite extent) ends them.
    for (const double direction : {-1.0, 1.0}) {
        int32_t previous = i32ValueToY(0);
        for (int line = 1; line <= kMaxValueLines; ++line) {
            // Multiplied from zero each time rather than added up, so rounding errors do not pile
            // up over many lines.
            const double value = direction * line * ValueStep;
            const int32_t y = i32ValueToY(value);
            if (!std::isfinite(value) || (direction < 0 ? y <= previous : y >= previous))
                break;
            canvas.MoveTo(left, y);
            canvas.LineTo(right, y);
            previous = y;
            if (direction < 0 ? y >= bottom : y <= top)
                break;
        }
    }
}

void TScopePanel::vDrawTimeLines(TCanvas& canvas)
{
    Trace("vDrawGrid before for loop");
    const int32_t left = i32GetDrawAreaLeft();
    const int32_t top = i32GetDrawAreaTop();
    const int32_t bottom = i32GetDrawAreaBottom();
    const TDateTime first = AlignedEndTime(LabelStep);
    // Within a second of a short window every time has the same x; the start ends the lines.
    for (int step = 0; step < kMaxTimeSteps; ++step) {
        const TDateTime time = first - step * GridTime;
        // Written as a negation so that a time that is not a number ends the loop as well.
        if (!(time >= StartTime))
            break;
        const int32_t x = i32DateToX(time);
        if (x <= left)
            break;
        canvas.MoveTo(x, top);
        canvas.LineTo(x, bottom);
    }
}

void TScopePanel::vDrawCoordinates(TCanvas& canvas)
{
    canvas.SetBrush(BackgroundColor());
    canvas.SetPen(1, TextColor());
    canvas.SetFont(font(), TextColor());
    Trace("vDrawCoordinates before for loop");
    if (valueGrid_) {
        // Labels that would lie wholly outside the panel end a pass: the rest lie further out.
        const int32_t above = -canvas.TextExtent("0").height();
        for (int label = 0; label < kMaxValueLines && label * ValueStep < MaxValue + ValueStep; ++label)
            if (!bDrawValueLabel(canvas, label * ValueStep, above, height()))
                break;
        for (int label = 0; label < kMaxValueLines && -label * ValueStep > MinValue; ++label)
            if (!bDrawValueLabel(canvas, -label * ValueStep, above, height()))
                break;
    }
    vDrawTimeLabels(canvas);
}

bool TScopePanel::bDrawValueLabel(TCanvas& canvas, double value, int32_t above, int32_t below)
{
    const int32_t y = i32ValueToY(value);
    if (y < above || y > below)
        return false;
    const std::string text = FloatToStr(value) + UnitText;
    const int32_t left = i32GetDrawAreaLeft();
    canvas.TextOut(left + 2, y, text);
    // The tick is a corner around the text: up its left side, then 21 pixels along the value's own
    // line.
    canvas.MoveTo(left, y + canvas.TextExtent(text).height());
    canvas.LineTo(left, y);
    canvas.LineTo(left + 21, y);
    return true;
}

void TScopePanel::vDrawTimeLabels(TCanvas& canvas)
{
    const int32_t bottom = i32GetDrawAreaBottom();
    // Of the steps in kTimeSteps only 30 days reaches this limit; 24 h is 1.0 and still gets
    // times.
    const bool dates = GridTime >= kDateLabelsFrom;
    const TDateTime first = AlignedEndTime(LabelStep);
    // Labels are placed from right to left, and limit is the left end of the last one drawn. With
    // limit 500 and texts 50 wide, x = 460 is skipped, since it would end at 510; x = 440 ends at
    // 490, is drawn and becomes the new limit. A skipped label does not end the loop, because one
    // further left may fit.
    int32_t limit = i32GetDrawAreaRight();
    for (int step = 0; step < kMaxTimeSteps; ++step) {
        const TDateTime time = first - step * GridTime;
        if (!(time >= StartTime))
            break;
        const int32_t x = i32DateToX(time);
        if (x >= limit)
            continue; // no text fits left of a limit it starts right of
        const std::string text = dates ? DateToStr(time) : TimeToStr(time);
        const QSize extent = canvas.TextExtent(text);
        if (x + extent.width() >= limit)
            continue; // it would touch the label to its right
        canvas.TextOut(x, bottom - extent.height() - 1, text);
        canvas.MoveTo(x, bottom - 15);
        canvas.LineTo(x, bottom - 1);
        canvas.LineTo(x + 20, bottom - 1);
        limit = x;
    }
}

void TScopePanel::vDrawZeroline(TCanvas& canvas)
{
    vDrawZerolineAt(canvas, i32ValueToY(0));
}

void TScopePanel::vDraw(TCanvas& canvas, const TScopeSeries& series)
{
    if (!series.Visible)
        return;
    // Wide bars do not replace the line: vDrawSeries runs afterwards and joins the same points on
    // top of the bars.
    if (series.Style == ssWIDE_BAR)
        vDrawWidebar(canvas, series);
    vDrawSeries(canvas, series);
}

void TScopePanel::vDrawSeries(TCanvas& canvas, const TScopeSeries& series)
{
    Trace("vDrawSeries");
    const TdSeriesValues& values = series.GetValues();
    if (values.empty())
        return;
    // One value makes no line, so it is shown as a dot even when dots are switched off.
    if (values.size() == 1) {
        const TPoint point = PointOf(values.front());
        vDrawHilite(canvas, point.X, point.Y, series);
        return;
    }
    // The run reaches one point beyond each end of the window, so lines leave the screen.
    size_t first = series.FindByTime(StartTime);
    // The list is not empty here, so this is a valid index even if FindByTime returned the size; a
    // series that ended before the window then starts from its last value.
    if (first != 0)
        --first;
    size_t last = series.FindByTime(EndTime);
    if (last != values.size())
        ++last;
    const size_t end = std::min(last + 1, values.size());

    Trace("vDrawSeries before for loop ");
    // The unsigned width is capped before the cast, so a huge one cannot become a negative int.
    canvas.SetPen(static_cast<int>(std::min<uint32_t>(series.GetLineWidth(), kPixelLimit)), series.GetLineColor());
    const int32_t zeroY = i32ValueToY(0);
    TPoint pen;
    TPoint drawn;
    bool anyDrawn = false;
    for (size_t i = first; i < end; ++i) {
        const TPoint point = PointOf(values[i]);
        // The first point only sets the pen down, as there is nothing to join it to. Small bars
        // skip this, because each stands alone on the zero line.
        if (i == first && series.Style != ssSMALL_BAR) {
            canvas.MoveTo(point.X, point.Y);
            pen = point;
            if (series.GetShowDots())
                vDrawHilite(canvas, point.X, point.Y, series);
            continue;
        }
        // Neighbouring values that fall on the same pixel are drawn once, which saves work when a
        // long window holds many values.
        if (anyDrawn && point == drawn)
            continue;
        // Flat lines make stairs: from (10, 50) to (30, 20) the pen goes across to (30, 50), then
        // straight to (30, 20).
        if (series.Style == ssFLAT_LINE)
            canvas.LineTo(point.X, pen.Y);
        else if (series.Style == ssSMALL_BAR)
            canvas.MoveTo(point.X, zeroY);
        canvas.LineTo(point.X, point.Y);
        pen = point;
        drawn = point;
        anyDrawn = true;
        if (series.GetShowDots())
            vDrawHilite(canvas, point.X, point.Y, series);
    }
}

void TScopePanel::vDrawWidebar(TCanvas& canvas, const TScopeSeries& series)
{
    const TdSeriesValues& values = series.GetValues();
    size_t inWindow = 0;
    for (const TSeriesValue& value : values)
        if (value.Time > StartTime && value.Time <= EndTime)
            ++inWindow;
    if (inWindow == 0)
        return;
    // The bars share the width evenly: 600 pixels and 7 values give 85, and half of 42 on both
    // sides. The count is made signed because an unsigned division would turn a negative width
    // into a huge one.
    const int32_t barWidth = static_cast<int32_t>((i32GetDrawAreaRight() - i32GetDrawAreaLeft()) / static_cast<int64_t>(inWindow));
    const int32_t half = barWidth / 2;
    const int32_t zeroY = i32ValueToY(0);
    // The range reaches one grid step beyond both ends, so bars centred just outside the window
    // can still show their inner part. Those values do not count towards the bar width.
    const size_t first = series.FindByTime(StartTime - GridTime);
    const size_t end = std::min(series.FindByTime(EndTime + GridTime) + 1, values.size());
    canvas.SetPen(static_cast<int>(std::min<uint32_t>(series.GetLineWidth(), kPixelLimit)), series.GetLineColor());
    canvas.SetBrush(series.GetFillColor());
    for (size_t i = first; i < end; ++i) {
        Trace("vDrawWidebar");
        const TPoint point = PointOf(values[i]);
        canvas.MoveTo(point.X, zeroY);
        canvas.LineTo(point.X, point.Y);
        vDrawBar(canvas, point.X - half, zeroY, point.X + half, point.Y);
        if (series.GetShowDots())
            vDrawHilite(canvas, point.X, point.Y, series);
    }
}

void TScopePanel::vDrawHilite(TCanvas& canvas, int32_t x, int32_t y, const TScopeSeries& series)
{
    vDrawDot(canvas, x, y, series.GetDotSize(), series.GetHiliteColor());
}

void TScopePanel::vDrawCursor(int x, int y)
{
    // A deep copy, so the lines drawn below leave plane_ untouched and the next mouse move starts
    // from a picture without a crosshair.
    cursorPlane_ = plane_.copy();
    if (cursorPlane_.isNull())
        return;
    TCanvas canvas(cursorPlane_);
    canvas.SetPen(1, ZerolineColor());
    canvas.MoveTo(i32GetDrawAreaLeft(), y);
    canvas.LineTo(i32GetDrawAreaRight(), y);
    canvas.MoveTo(x, i32GetDrawAreaTop());
    canvas.LineTo(x, i32GetDrawAreaBottom());
    cursorShown_ = true;
    repaint();
}

// --- events

void TScopePanel::resizeEvent(QResizeEvent* event)
{
    TScopeScreen::resizeEvent(event);
    // Taken after the base class has handled the resize, so it matches plane_ as that call leaves
    // it.
    cursorPlane_ = plane_;
    cursorShown_ = false;
}

void TScopePanel::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint position = event->position().toPoint();
    MousePosition = TPoint(position.x(), position.y());
    // MousePosition is already set, so a handler can read it. The crosshair comes after the
    // handler: if that redraws the panel, the crosshair is drawn over the new picture instead of
    // being removed with the old one.
    if (OnMouseMove)
        OnMouseMove(this, TShiftState{event->buttons(), event->modifiers()}, position.x(), position.y());
    if (CursorEnabled)
        vDrawCursor(position.x(), position.y());
}

void TScopePanel::mouseDoubleClickEvent(QMouseEvent* event)
{
    TScopeScreen::mouseDoubleClickEvent(event);
    const QPoint position = event->position().toPoint();
    MousePosition = TPoint(position.x(), position.y());
    if (OnDblClick)
        OnDblClick(this);
}
