// The trend-graph panel under the offscreen platform: its coordinate conversions and their
// errors, the grid steps it chooses, the labels it leaves out, pixels of its drawing at computed
// points (with a picture of each case for a person to look at), the crosshair over a copy, and
// degenerate panels that must still finish drawing.
#include "ScopePanel.h"

#include "DebugTrace.h"
#include "Exception.h"
#include "QtColor.h"
#include "UiTestSupport.h"

#include <QFontMetrics>
#include <QMouseEvent>

#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace {

// TDateTime counts in days, so a second is 1/86400 of a day and times can be shifted by plain
// addition.
constexpr double kSecond = 1.0 / 86400.0;
constexpr double kMinute = 60 * kSecond;

// Drops the alpha byte, as Pixel does, so that the two results can be compared directly.
QRgb Rgb(TColor color)
{
    return ToQColor(color).rgb() & 0xFFFFFF;
}

// The point has to lie inside the image; QImage gives no meaningful colour for one outside.
QRgb Pixel(const QImage& image, int x, int y)
{
    return image.pixel(x, y) & 0xFFFFFF;
}

// True when some pixel of column x between the two rows (both included) has the colour.
bool ColumnHas(const QImage& image, int x, int y1, int y2, TColor color)
{
    // The rows may come in either order: a larger value has a smaller y, so callers can pass the y
    // of two values without sorting them.
    for (int y = std::min(y1, y2); y <= std::max(y1, y2); ++y)
        if (Pixel(image, x, y) == Rgb(color))
            return true;
    return false;
}

// A test starts with an empty panel of 640 by 300 pixels, a window from 12:00:00 to 12:05:00 and
// the default values from -135 to 100. The pixel numbers in the tests below are worked out from
// these, so a change here moves them all.
class ScopePanelTest : public UiTest {
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        panel = MakePanel(640, 300);
    }

    void TearDown() override
    {
        // Panel and series hold pointers to each other, so they are parted first; then the panel
        // goes, and the series it pointed to last.
        panel->RemoveAllSeries();
        panel.reset();
        series.clear();
        UiTest::TearDown();
    }

    std::unique_ptr<TScopePanel> MakePanel(int width, int height)
    {
        auto made = std::make_unique<TScopePanel>();
        made->resize(width, height);
        made->show();
        // EXPECT rather than ASSERT, because gtest's ASSERT macros return without a value and this
        // method returns the panel.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(made.get()));
        // A panel starts with a window ending now; fixed times make the pixel positions and label
        // texts the same on every run.
        made->StartTime = kStart;
        made->EndTime = kStart + 5 * kMinute;
        return made;
    }

    // A series in red with yellow dots, owned by the test.
    TScopeSeries& MakeSeries(const std::vector<std::pair<double, double>>& secondsAndValues)
    {
        // The vector holds pointers, so a reference handed to a test stays valid when later series
        // make the vector grow.
        series.push_back(std::make_unique<TScopeSeries>("series" + std::to_string(series.size())));
        TScopeSeries& made = *series.back();
        made.SetLineColor(clRed);
        made.SetHiliteColor(clYellow);
        // The pairs are (seconds, value), while vAddValue takes the value first and then the time.
        for (const auto& [seconds, value] : secondsAndValues)
            made.vAddValue(value, kStart + seconds * kSecond);
        return made;
    }

    // The same, shown on the panel.
    TScopeSeries& AddSeries(const std::vector<std::pair<double, double>>& secondsAndValues, TScopePanel* on = nullptr)
    {
        // Without a panel given, the fixture's own one shows the series. The panel gets a bare
        // pointer; the series vector remains the owner, so another panel has to let go of the
        // series before either is destroyed.
        TScopeSeries& made = MakeSeries(secondsAndValues);
        (on != nullptr ? on : panel.get())->AddSeries(&made);
        return made;
    }

    // The panel's font with antialiasing off, for measuring: label widths and heights have to
    // match those of text drawn in hard pixels.
    QFont LabelFont() const
    {
        QFont font = panel->font();
        font.setStyleStrategy(QFont::NoAntialias);
        return font;
    }

    int TextWidth(const std::string& text) const
    {
        // Measured for the plane as the paint device, so its resolution counts as it does in the
        // drawing. The result is the advance of the text, not the extent of its inked pixels.
        return QFontMetrics(LabelFont(), &panel->Plane()).horizontalAdvance(QString::fromStdString(text));
    }

    // Whether the drawing shows text with its top-left corner at (x, y): its text-coloured
    // pixels are those of the same text drawn alone, leaving out the first column and, for value
    // labels, the first row (their ticks run there).
    bool TextShownAt(int x, int y, const std::string& text, int firstRow = 0) const
    {
        // The reference picture is 60 rows high, so the label font must not be taller than that.
        // The black fill makes the pixels outside the text defined.
        QImage alone(TextWidth(text) + 1, 60, QImage::Format_RGB32);
        alone.fill(Qt::black);
        TTextLayoutCache cache;
        {
            // The inner block ends the canvas before the reference pixels are read; the cache
            // outlives the canvas that points to it.
            TCanvas canvas(alone);
            canvas.SetTextCache(&cache);
            canvas.SetFont(panel->font(), panel->TextColor());
            canvas.SetBrush(panel->BackgroundColor());
            canvas.TextOut(0, 0, text);
        }
        const int height = QFontMetrics(LabelFont(), &panel->Plane()).height();
        int inked = 0;
        for (int column = 1; column < TextWidth(text); ++column)
            for (int row = firstRow; row < height; ++row) {
                // Compared in both directions: a missing text pixel fails, and so does a
                // text-coloured pixel where the text has none. Other colours behind the text, such
                // as a grid line, do not matter.
                const bool expected = Pixel(alone, column, row) == Rgb(panel->TextColor());
                inked += expected ? 1 : 0;
                if (expected != (Pixel(panel->Plane(), x + column, y + row) == Rgb(panel->TextColor())))
                    return false;
            }
        // A text without a single inked pixel would match any empty spot, so it does not count as
        // shown.
        return inked > 0;
    }

    // Time labels end one pixel above the bottom of the draw area: with a font 12 rows high, the
    // top is 298 - 12 - 1 = 285.
    int LabelTop() const { return panel->i32GetDrawAreaBottom() - QFontMetrics(LabelFont(), &panel->Plane()).height() - 1; }

    // 12:00:00 on a day in 2026.
    const TDateTime kStart = EncodeDate(2026, 3, 14) + EncodeTime(12, 0, 0, 0);
    std::unique_ptr<TScopePanel> panel;
    // Declared after the panel, so the destructor would release the series first; TearDown clears
    // them after the panel instead.
    std::vector<std::unique_ptr<TScopeSeries>> series;
};

TEST_F(ScopePanelTest, StartsAsDocumented)
{
    TScopePanel fresh;
    EXPECT_EQ(fresh.width(), 100);
    EXPECT_EQ(fresh.height(), 50);
    EXPECT_EQ(fresh.Plane().size(), QSize(100, 50));
    // 1e-9 of a day is about 0.09 milliseconds, enough for the rounding of doubles that hold a
    // date and a time.
    EXPECT_NEAR(fresh.EndTime - fresh.StartTime, 5 * kMinute, 1e-9);
    // The panel took its time when it was built, a moment before this call, hence the wide margin
    // of ten seconds.
    EXPECT_NEAR(fresh.EndTime, Now(), 10 * kSecond);
    EXPECT_NEAR(fresh.GridTime, 5 * kSecond, 1e-12);
    EXPECT_EQ(fresh.MaxValue, 100.0);
    EXPECT_EQ(fresh.MinValue, -135.0);
    EXPECT_EQ(fresh.ValueStep, 1.0);
    EXPECT_EQ(fresh.LabelStep, 0);
    EXPECT_TRUE(fresh.ScopeKey.empty());
    EXPECT_TRUE(fresh.UnitText.empty());
    EXPECT_EQ(fresh.DefaultLineColor(), clYellow);
    EXPECT_EQ(fresh.DefaultBarColor(), RGBToColor(255, 50, 0));
    EXPECT_EQ(fresh.DefaultHiliteColor(), clLime);
    EXPECT_EQ(fresh.DefaultFillColor(), clMaroon);
    EXPECT_EQ(fresh.GridColor(), clGreen);
    EXPECT_EQ(fresh.ZerolineColor(), clWhite);
    EXPECT_EQ(fresh.BackgroundColor(), clBlack);
    EXPECT_EQ(fresh.BorderColor(), clGray);
    EXPECT_EQ(fresh.TextColor(), clSilver);
    EXPECT_EQ(fresh.GridSize(), 10u);
    EXPECT_EQ(fresh.BorderWidth(), 2u);
    EXPECT_EQ(fresh.ZerolineWidth(), 1u);
    EXPECT_FALSE(fresh.AutoPaint);
    EXPECT_TRUE(fresh.DrawCoordinates);
    EXPECT_FALSE(fresh.CursorEnabled);
    EXPECT_FALSE(fresh.FitAll);
}

TEST_F(ScopePanelTest, SystemColourComesBackWithoutItsHighByte)
{
    panel->SetBorderColor(clBtnFace);
    panel->SetTextColor(clWindowText);
    panel->SetDefaultFillColor(SystemColor(0x2A));
    // The getter gives back the index from the low byte, so clBtnFace reads as 0x0F and no longer
    // equals the constant that was set.
    EXPECT_EQ(panel->BorderColor(), 0x0F);
    EXPECT_EQ(panel->TextColor(), 0x08);
    EXPECT_EQ(panel->DefaultFillColor(), 0x2A);
}

TEST_F(ScopePanelTest, DrawArea)
{
    // With a border of 2, the area starts one pixel inside it, at 2 + 1 = 3, and ends at 640 - 2 =
    // 638 and 300 - 2 = 298. The height is 300 - 4 = 296, while the width is not reduced by the
    // borders.
    EXPECT_EQ(panel->i32GetDrawAreaLeft(), 3);
    EXPECT_EQ(panel->i32GetDrawAreaTop(), 3);
    EXPECT_EQ(panel->i32GetDrawAreaRight(), 638);
    EXPECT_EQ(panel->i32GetDrawAreaBottom(), 298);
    EXPECT_EQ(panel->u32GetDrawAreaWidth(), 640u); // the full width
    EXPECT_EQ(panel->u32GetDrawAreaHeight(), 296u);
    panel->resize(640, 3); // the borders leave no height
    // 3 - 4 is negative; the unsigned result has to be 0 and not wrap round to a huge height.
    EXPECT_EQ(panel->u32GetDrawAreaHeight(), 0u);
}

TEST_F(ScopePanelTest, ValueAndTimeToPixels)
{
    // The limit that far-off results are held to, so values such as 1e300 never reach an integer
    // conversion they do not fit.
    const int32_t limit = TScopeScreen::kPixelLimit;
    const struct {
        const char* name;
        double value;
        int32_t y;
    } values[] = {
        {"minimum on the bottom", -135, 298},
        {"maximum one above the top", 100, 2},
        {"zero", 0, 127},
        {"truncated toward zero", 50, 64}, // 298 - 296 * 185 / 235 = 64.98
        {"far above: clamped", 1e300, -limit},
        {"far below: clamped", -1e300, limit},
        {"not a number: off the panel", std::numeric_limits<double>::quiet_NaN(), -limit},
    };
    // The formula is y = 298 - 296 * (value + 135) / 235, cut to an integer. For 0 that is 298 -
    // 170.04 = 127.96, so 127. NaN needs its own row because it compares false with any limit.
    for (const auto& c : values)
        EXPECT_EQ(panel->i32ValueToY(c.value), c.y) << c.name;

    const struct {
        const char* name;
        double seconds;
        int32_t x;
    } times[] = {
        {"start on the left", 0, 3},
        {"inside, truncated", 151, 325},  // 3 + 640 * 151 / 300 = 325.13
        {"before the start", -31, -63}, // 3 - 66.13
    };
    // x = 3 + 640 * seconds / 300. Cutting goes toward zero, so 31 seconds before the start gives
    // -63.13 and -63, where rounding down would give -64.
    for (const auto& c : times)
        EXPECT_EQ(panel->i32DateToX(kStart + c.seconds * kSecond), c.x) << c.name;
    // The full panel width counts, so the end lies twice the border and one right of Right.
    EXPECT_EQ(panel->i32DateToX(panel->EndTime), panel->i32GetDrawAreaRight() + 2 * 2 + 1);
}

TEST_F(ScopePanelTest, ShortWindowRepeatsTheRememberedX)
{
    // This ordinary call leaves 325 as the remembered x that the next calls depend on, so it has
    // to come first.
    EXPECT_EQ(panel->i32DateToX(kStart + 151 * kSecond), 325);
    panel->EndTime = panel->StartTime; // zero length
    EXPECT_EQ(panel->i32DateToX(kStart), 325);
    EXPECT_EQ(panel->i32DateToX(kStart + 0.5 * kSecond), 325);
    // More than a second after the start of a window without length: clamped, not undefined.
    EXPECT_EQ(panel->i32DateToX(kStart + 2 * kSecond), TScopeScreen::kPixelLimit);
    panel->EndTime = panel->StartTime + 0.5 * kSecond;
    // The x repeated here is the limit left by the call before, no longer 325. Scaling would have
    // given 3 + 640 * 0.25 / 0.5 = 323, which a window under a second does not do.
    EXPECT_EQ(panel->i32DateToX(kStart + 0.25 * kSecond), TScopeScreen::kPixelLimit);
}

TEST_F(ScopePanelTest, PixelsToTimeAndValue)
{
    // The way back divides by Right - Left = 635, not by the 640 that i32DateToX uses, so the two
    // are not exact inverses: the end of the window is at 638 here and at 643 there.
    EXPECT_NEAR(panel->XToDate(3), kStart, 1e-9);
    EXPECT_NEAR(panel->XToDate(638), kStart + 5 * kMinute, 1e-9);
    EXPECT_NEAR(panel->XToDate(3 + 635 / 5), kStart + kMinute, 1e-9);
    EXPECT_DOUBLE_EQ(panel->YToValue(298), -135);
    // Here the maximum lies on the top row, 3, because the span is 298 - 3 = 295; i32ValueToY uses
    // 296 and puts it at 2.
    EXPECT_DOUBLE_EQ(panel->YToValue(3), 100);
    // 59 of 295 rows is a fifth of the range: -135 + 47 = -88.
    EXPECT_DOUBLE_EQ(panel->YToValue(298 - 59), -135 + 235.0 * 59 / 295);

    // Right equal to Left and Bottom equal to Top: a tiny width instead of a division by zero.
    panel->resize(5, 5);
    panel->SetBorderWidth(2);
    // 5 - 2 = 3 for Right, and Left is 3 as well, so the span to divide by is zero.
    EXPECT_EQ(panel->i32GetDrawAreaRight(), panel->i32GetDrawAreaLeft());
    EXPECT_NEAR(panel->XToDate(3), kStart, 1e-9);
    EXPECT_DOUBLE_EQ(panel->YToValue(3), -135);
}

TEST_F(ScopePanelTest, ConversionFaultsRaiseWithTheirTexts)
{
    // A start that is not a number makes the result not a number; the error text carries the draw
    // area's edges, so they are those of the 640 by 300 panel.
    panel->StartTime = std::numeric_limits<double>::quiet_NaN();
    try {
        panel->XToDate(10);
        FAIL() << "no exception";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message, "FP Error in XToDate, DrawAreaRight = 638 DrawAreaLeft = 3");
    }
    // An infinite maximum does the same to the value conversion, which does not use the broken
    // start time.
    panel->MaxValue = std::numeric_limits<double>::infinity();
    try {
        panel->YToValue(10);
        FAIL() << "no exception";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message, "FP Error in YToValue, DrawAreaBottom = 298 DrawAreaTop = 3");
    }
}

TEST_F(ScopePanelTest, GridStepFollowsTheWindow)
{
    const struct {
        const char* name;
        double window;
        int32_t labelStep;
    } cases[] = {
        {"5 minutes: one second is about 2 pixels", 5 * kMinute, 10},
        {"60 seconds: the first test takes the x of start + 1 s (13)", kMinute, 1},
        {"1 hour", 60 * kMinute, 60},
        {"24 hours", 24 * 60 * kMinute, 1800},
        {"one year", 365.0, 2592000},
        {"a thousand years: 30 days even when too narrow", 365000.0, 2592000},
    };
    for (const auto& c : cases) {
        panel->EndTime = panel->StartTime + c.window;
        // The steps are chosen while drawing, so LabelStep, GridTime and ValueStep are read after
        // a ForcePaint.
        panel->ForcePaint();
        // The chosen step is at least 10 pixels wide, the default grid size, except in the last
        // row. In 5 minutes, 10 seconds take 21 pixels; in an hour, 60 seconds take 10.7; in a
        // day, 1800 seconds take 13.3. 2592000 seconds are 30 days.
        EXPECT_EQ(panel->LabelStep, c.labelStep) << c.name;
        EXPECT_NEAR(panel->GridTime, c.labelStep * kSecond, 1e-9) << c.name;
        EXPECT_EQ(panel->ValueStep, 10.0) << c.name;
    }
    panel->resize(640, 40); // 34 pixels for 235: steps of 100
    panel->ForcePaint();
    EXPECT_EQ(panel->ValueStep, 100.0);
}

TEST_F(ScopePanelTest, TimeLabelsAlignToTheStepAndSkipWhatWouldTouch)
{
    // A window ending 7 seconds past a 10-second mark: the labels sit on the marks.
    panel->EndTime = kStart + 5 * kMinute + 7 * kSecond;
    // The start moves by the same 7 seconds, so the window keeps its five minutes and with them
    // the 10-second step.
    panel->StartTime = panel->EndTime - 5 * kMinute;
    // No other part of the panel has this colour by default, so an aqua pixel belongs to a label
    // or its tick.
    panel->SetTextColor(clAqua);
    panel->ForcePaint();
    SaveWidgetPicture(panel.get(), "scope_time_labels");
    ASSERT_EQ(panel->LabelStep, 10);

    // Grid lines 10 seconds apart are about 21 pixels apart, narrower than a label: a label is
    // drawn only when it ends left of the label to its right (at first, of the right edge).
    const TDateTime mark = kStart + 5 * kMinute;
    const int tickRow = panel->i32GetDrawAreaBottom() - 1;
    // Labels have to be wider than the distance between the marks, or none would be skipped and
    // the test would show nothing.
    ASSERT_GT(TextWidth(TimeToStr(mark)), 22);
    int limit = panel->i32GetDrawAreaRight();
    int drawn = 0;
    int skipped = 0;
    // Goes from right to left. The mark at 12:05:00 lies at 3 + 640 * 293 / 300 = 628, so its text
    // would pass the edge at 638 and is left out. The limit moves when a label is drawn, not when
    // one is skipped.
    for (int k = 0; k < 10; ++k) {
        const TDateTime time = mark - k * 10 * kSecond;
        const int x = panel->i32DateToX(time);
        if (x + TextWidth(TimeToStr(time)) < limit) {
            EXPECT_TRUE(TextShownAt(x, LabelTop(), TimeToStr(time))) << k;
            EXPECT_EQ(Pixel(panel->Plane(), x + 10, tickRow), Rgb(clAqua)) << k;
            limit = x;
            ++drawn;
        } else {
            EXPECT_NE(Pixel(panel->Plane(), x, tickRow), Rgb(clAqua)) << "label " << k << " would touch and is drawn";
            ++skipped;
        }
    }
    // Makes sure that both branches above were really taken.
    EXPECT_GE(drawn, 3);
    EXPECT_GE(skipped, 4);
}

TEST_F(ScopePanelTest, YearWindowHasDateLabelsAtMidnight)
{
    panel->EndTime = EncodeDate(2026, 12, 1) + EncodeTime(15, 30, 0, 0);
    panel->StartTime = panel->EndTime - 365;
    panel->ForcePaint();
    SaveWidgetPicture(panel.get(), "scope_year");
    ASSERT_EQ(panel->LabelStep, 2592000);
    // Steps of a day or more start at midnight of the end's day; the first label that clears
    // the right edge is a date.
    TDateTime midnight = EncodeDate(2026, 12, 1);
    // Goes back by the 30-day step until the date fits. The first midnight is 15.5 hours before
    // the end, at x 641, already right of the edge at 638, so at least one step is taken.
    while (panel->i32DateToX(midnight) + TextWidth(DateToStr(midnight)) >= panel->i32GetDrawAreaRight())
        midnight -= 30;
    const int x = panel->i32DateToX(midnight);
    EXPECT_TRUE(TextShownAt(x, LabelTop(), DateToStr(midnight)));
    // The same place must not match the time of day, which shows that a step of days switches the
    // text to dates.
    EXPECT_FALSE(TextShownAt(x, LabelTop(), TimeToStr(midnight)));
}

TEST_F(ScopePanelTest, ValueLabelsCarryTheSharedUnit)
{
    const struct {
        const char* name;
        std::vector<std::string> units;
        std::string shown;
    } cases[] = {
        {"one series", {"dBm"}, "dBm"},
        {"two alike", {"dBm", "dBm"}, "dBm"},
        {"a different second", {"dBm", "V"}, ""},
        {"a third like the first after a difference", {"dBm", "V", "dBm"}, ""},
    };
    for (const auto& c : cases) {
        panel->RemoveAllSeries();
        for (const std::string& unit : c.units) {
            // MakeSeries leaves the series off the panel, so the unit can be set before the series
            // joins. Once the units differ, a later one like the first does not bring the text
            // back.
            TScopeSeries& s = MakeSeries({});
            s.UnitText = unit;
            EXPECT_EQ(panel->AddSeries(&s), &s);
        }
        EXPECT_EQ(panel->UnitText, c.shown) << c.name;
    }
    EXPECT_EQ(panel->AddSeries(nullptr), nullptr);

    // Tall enough that value labels do not overlap.
    panel->RemoveAllSeries();
    panel->resize(640, 1000);
    TScopeSeries& celsius = MakeSeries({});
    celsius.UnitText = "C";
    panel->AddSeries(&celsius);
    panel->SetTextColor(clAqua);
    panel->ForcePaint();
    SaveWidgetPicture(panel.get(), "scope_value_labels");
    const struct {
        double value;
        const char* text;
    } labels[] = {{50, "50C"}, {0, "0C"}, {-20, "-20C"}, {100, "100C"}, {-100, "-100C"}};
    for (const auto& label : labels)
        EXPECT_TRUE(TextShownAt(panel->i32GetDrawAreaLeft() + 2, panel->i32ValueToY(label.value), label.text, 1))
            << label.text;
}

TEST_F(ScopePanelTest, SetEndTimeMovesOrStretchesTheWindow)
{
    const struct {
        const char* name;
        bool fitAll;
        double newEnd;        // minutes after kStart
        double expectedStart; // minutes after kStart
    } cases[] = {
        {"keeps its length", false, 20, 15},
        {"moves back", false, -10, -15},
        {"with FitAll only the end moves", true, 20, 0},
        {"with FitAll it may shrink", true, 1, 0},
    };
    for (const auto& c : cases) {
        // SetEndTime moved the times in the row before, so the same five minutes are set again for
        // the next one. Without FitAll the start follows: a new end at minute 20 gives a start at
        // minute 15.
        panel->StartTime = kStart;
        panel->EndTime = kStart + 5 * kMinute;
        panel->FitAll = c.fitAll;
        panel->SetEndTime(kStart + c.newEnd * kMinute);
        EXPECT_NEAR(panel->EndTime, kStart + c.newEnd * kMinute, 1e-9) << c.name;
        EXPECT_NEAR(panel->StartTime, kStart + c.expectedStart * kMinute, 1e-9) << c.name;
    }
}

TEST_F(ScopePanelTest, DrawsOnlyWhenAskedAndVisible)
{
    panel->ForcePaint();
    // copy() has its own pixels, so drawing on the plane later cannot change the reference.
    const QImage before = panel->Plane().copy();
    panel->SetBackgroundColor(clNavy); // repainting setter: not forced, no AutoPaint
    EXPECT_EQ(panel->Plane(), before);
    panel->AutoPaint = true;
    // The same colour is set once more and now drawn, so a setter repaints even when the colour
    // does not change.
    panel->SetBackgroundColor(clNavy);
    // This point is plain background: it lies between the value lines at -60 and -50 and between
    // the time lines at 140 and 150 seconds.
    EXPECT_EQ(Pixel(panel->Plane(), 320, 200), Rgb(clNavy));
    panel->AutoPaint = false;
    panel->hide();
    panel->SetBackgroundColor(clTeal);
    panel->ForcePaint();
    // A hidden panel keeps its old picture, even after ForcePaint; the teal is stored all the
    // same.
    EXPECT_EQ(Pixel(panel->Plane(), 320, 200), Rgb(clNavy));
    panel->show();
    // Setting the end to what it already is still draws, with AutoPaint off, now that the panel is
    // visible again.
    panel->SetEndTime(panel->EndTime);
    EXPECT_EQ(Pixel(panel->Plane(), 320, 200), Rgb(clTeal));
}

TEST_F(ScopePanelTest, EmptyScreen)
{
    panel->ForcePaint();
    SaveWidgetPicture(panel.get(), "scope_empty");
    const QImage& plane = panel->Plane();
    const QImage shown = panel->grab().toImage();
    EXPECT_EQ(Pixel(shown, 100, 100), Pixel(plane, 100, 100));
    // Grey border on every side.
    for (const auto& [x, y] : {std::pair{0, 150}, {1, 150}, {639, 150}, {638, 150}, {320, 0}, {320, 299}})
        EXPECT_EQ(Pixel(plane, x, y), Rgb(clGray)) << x << "," << y;
    // The white zero line at the y of 0, across the draw area.
    const int zeroY = panel->i32ValueToY(0);
    for (int x : {20, 320, 637})
        EXPECT_EQ(Pixel(plane, x, zeroY), Rgb(clWhite)) << x;
    // The zero line is one pixel wide.
    EXPECT_NE(Pixel(plane, 320, zeroY + 1), Rgb(clWhite));
    // Black inside, between grid lines: halfway between 10 and 20, between two 10-second lines.
    const int y = (panel->i32ValueToY(10) + panel->i32ValueToY(20)) / 2;
    // x and y both lie between two lines, at about 333 and 108. The checks below reuse them: x on
    // a value line avoids the time lines, and y on a time line avoids the value lines.
    const int x = (panel->i32DateToX(kStart + 150 * kSecond) + panel->i32DateToX(kStart + 160 * kSecond)) / 2;
    EXPECT_EQ(Pixel(plane, x, y), Rgb(clBlack));
    // Green grid lines: a value line and a time line.
    EXPECT_EQ(Pixel(plane, x, panel->i32ValueToY(10)), Rgb(clGreen));
    EXPECT_EQ(Pixel(plane, panel->i32DateToX(kStart + 150 * kSecond), y), Rgb(clGreen));
}

TEST_F(ScopePanelTest, SeriesLineInItsColour)
{
    AddSeries({{60, 50}, {120, 50}, {180, 50}, {240, -60}});
    panel->ForcePaint();
    SaveWidgetPicture(panel.get(), "scope_series_line");
    const QImage& plane = panel->Plane();
    const int y = panel->i32ValueToY(50);
    for (double seconds : {70.0, 150.0, 175.0})
        EXPECT_EQ(Pixel(plane, panel->i32DateToX(kStart + seconds * kSecond), y), Rgb(clRed)) << seconds;
    // The slope down to -60 crosses the column halfway.
    const int x = panel->i32DateToX(kStart + 210 * kSecond);
    EXPECT_TRUE(ColumnHas(plane, x, y, panel->i32ValueToY(-60), clRed));
    // No dots unless asked.
    EXPECT_FALSE(ColumnHas(plane, panel->i32DateToX(kStart + 120 * kSecond), y - 3, y + 3, clYellow));
}

TEST_F(ScopePanelTest, SinglePointIsOneDotWithOrWithoutDots)
{
    for (bool dots : {false, true}) {
        // Takes off the series of the pass before, so the counts below cover a single point; the
        // old series lives on until TearDown.
        panel->RemoveAllSeries();
        AddSeries({{150, 20}}).SetShowDots(dots);
        panel->ForcePaint();
        SaveWidgetPicture(panel.get(), dots ? "scope_single_point_dots" : "scope_single_point");
        const QImage& plane = panel->Plane();
        const int x = panel->i32DateToX(kStart + 150 * kSecond);
        const int y = panel->i32ValueToY(20);
        // The dot reaches up and left of the point's own position.
        EXPECT_EQ(Pixel(plane, x - 1, y - 1), Rgb(clYellow)) << dots;
        int yellow = 0;
        int red = 0;
        for (int px = 0; px < plane.width(); ++px)
            for (int py = 0; py < plane.height(); ++py) {
                yellow += Pixel(plane, px, py) == Rgb(clYellow) ? 1 : 0;
                red += Pixel(plane, px, py) == Rgb(clRed) ? 1 : 0;
            }
        EXPECT_GT(yellow, 0);
        // A dot is at most 4 by 4 pixels, so 16 is the most that one dot can colour.
        EXPECT_LE(yellow, 16) << "more than one dot of 4 pixels";
        EXPECT_EQ(red, 0) << "a line drawn for a single point";
    }
}

TEST_F(ScopePanelTest, RunReachesOnePointBeyondEachEnd)
{
    // The lines to the points just outside the window enter and leave the screen.
    AddSeries({{-600, 80}, {-60, 0}, {60, 50}, {240, 50}, {310, 90}, {900, -100}});
    panel->ForcePaint();
    SaveWidgetPicture(panel.get(), "scope_run");
    const QImage& plane = panel->Plane();
    // Column 10 is 3.3 seconds after the start, where the line from (-60 s, 0) to (60 s, 50) has
    // reached about 26. Without the point before the window, the line would begin at 60 seconds,
    // near x 131.
    EXPECT_TRUE(ColumnHas(plane, 10, panel->i32ValueToY(0), panel->i32ValueToY(50), clRed));
    // Column 630 is at about 294 seconds, where the line to the point at 310 seconds has reached
    // about 81.
    EXPECT_TRUE(ColumnHas(plane, 630, panel->i32ValueToY(50), panel->i32ValueToY(90), clRed));
}

TEST_F(ScopePanelTest, TheFourStyles)
{
    // Three points: (60 s, 20), (150 s, 60), (240 s, 40).
    const std::vector<std::pair<double, double>> points = {{60, 20}, {150, 60}, {240, 40}};
    const char* names[] = {"scope_style_line", "scope_style_flat_line", "scope_style_small_bar", "scope_style_wide_bar"};
    // The styles index the names, so a style added before ssLAST needs a name at the same place in
    // the array.
    for (int style = ssLINE; style < ssLAST; ++style) {
        panel->RemoveAllSeries();
        TScopeSeries& s = AddSeries(points);
        s.Style = static_cast<_SeriesStyle>(style);
        panel->ForcePaint();
        SaveWidgetPicture(panel.get(), names[style]);
        const QImage& plane = panel->Plane();
        const int x0 = panel->i32DateToX(kStart + 60 * kSecond);
        const int x1 = panel->i32DateToX(kStart + 150 * kSecond);
        const int x2 = panel->i32DateToX(kStart + 240 * kSecond);
        const int y0 = panel->i32ValueToY(20);
        const int y1 = panel->i32ValueToY(60);
        const int y2 = panel->i32ValueToY(40);
        const int zeroY = panel->i32ValueToY(0);
        const int middle = (x0 + x1) / 2;
        // These two styles must show the slope. Halfway between the points it is at row 77, inside
        // the probed rows 64 to 89; a step at y0 = 102 or y1 = 52 stays outside them.
        const bool straight = style == ssLINE || style == ssWIDE_BAR;
        // A slope from point to point, or steps, or bars from the zero line.
        EXPECT_EQ(ColumnHas(plane, middle, (3 * y0 + y1) / 4, (y0 + 3 * y1) / 4, clRed), straight) << names[style];
        EXPECT_EQ(Pixel(plane, middle, y0) == Rgb(clRed), style == ssFLAT_LINE) << names[style];
        EXPECT_TRUE(ColumnHas(plane, x1, y1, y0, clRed)) << names[style];
        // Only small bars stand on the zero line (a wide bar's own line is under its fill).
        EXPECT_EQ(ColumnHas(plane, x0, zeroY - 2, y0 + 2, clRed), style == ssSMALL_BAR) << names[style];
        if (style == ssWIDE_BAR) {
            // Bars 635 / 3 = 211 pixels wide in the line colour, filled with the (black) fill.
            const int half = 211 / 2;
            // The last bar is probed on its right half, where no later bar can cover it. With x2
            // at about 515, its right edge is looked for at 515 + 105 - 1 = 619.
            EXPECT_TRUE(ColumnHas(plane, x2 + half - 1, y2 + 2, zeroY - 2, clRed));
            EXPECT_EQ(Pixel(plane, x2 + half / 2, (y2 + zeroY) / 2), Rgb(clBlack));
            EXPECT_EQ(Pixel(plane, x2 + half / 2, y2), Rgb(clRed));
        }
    }
}

TEST_F(ScopePanelTest, CrosshairOverACopyGoneAfterTheNextDrawing)
{
    AddSeries({{60, 20}, {240, 20}});
    panel->ForcePaint();
    std::vector<std::string> moves;
    panel->OnMouseMove = [&](TScopePanel* sender, TShiftState, int x, int y) {
        moves.push_back((sender == panel.get() ? "panel " : "other ") + std::to_string(x) + "," + std::to_string(y));
    };
    panel->CursorEnabled = true;
    // Sent straight to the panel, the event is handled before sendEvent returns and does not
    // depend on where the real pointer is.
    QMouseEvent move(QEvent::MouseMove, QPointF(200, 100), panel->mapToGlobal(QPointF(200, 100)), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(panel.get(), &move);
    EXPECT_EQ(moves, std::vector<std::string>{"panel 200,100"});
    ASSERT_TRUE(panel->bCursorShown());
    SaveWidgetPicture(panel.get(), "scope_crosshair");
    const QImage shown = panel->grab().toImage();
    // Lines in the zero line's colour through the mouse position, on the copy only.
    for (const auto& [x, y] : {std::pair{200, 50}, {200, 250}, {20, 100}, {500, 100}}) {
        // Two points on the vertical line and two on the horizontal one, all away from the white
        // zero line at row 127.
        EXPECT_EQ(Pixel(shown, x, y), Rgb(clWhite)) << x << "," << y;
        EXPECT_NE(Pixel(panel->Plane(), x, y), Rgb(clWhite)) << x << "," << y;
    }
    panel->ForcePaint();
    EXPECT_FALSE(panel->bCursorShown());
    const QImage after = panel->grab().toImage();
    EXPECT_NE(Pixel(after, 200, 50), Rgb(clWhite));
    EXPECT_NE(Pixel(after, 500, 100), Rgb(clWhite));

    // Switched off: the event still fires, no crosshair.
    panel->CursorEnabled = false;
    QApplication::sendEvent(panel.get(), &move);
    EXPECT_EQ(moves.size(), 2u);
    EXPECT_FALSE(panel->bCursorShown());

    int doubleClicks = 0;
    // A call with another sender adds 100, so a count of 1 means one call with this panel.
    panel->OnDblClick = [&](TScopePanel* sender) { doubleClicks += sender == panel.get() ? 1 : 100; };
    QTest::mouseDClick(panel.get(), Qt::LeftButton, Qt::NoModifier, QPoint(100, 100));
    EXPECT_EQ(doubleClicks, 1);
}

TEST_F(ScopePanelTest, ResizeFollowsWithoutDrawing)
{
    panel->ForcePaint();
    const QRgb inside = Pixel(panel->Plane(), 100, 100);
    panel->resize(800, 400);
    EXPECT_EQ(panel->Plane().size(), QSize(800, 400));
    EXPECT_EQ(Pixel(panel->Plane(), 100, 100), inside); // the old drawing stays until the next
    // The plane grew without a drawing, so the old right border is still at 639, now inside the
    // panel.
    EXPECT_EQ(Pixel(panel->Plane(), 639, 150), Rgb(clGray));
    panel->ForcePaint();
    EXPECT_EQ(Pixel(panel->Plane(), 799, 150), Rgb(clGray));
}

TEST_F(ScopePanelTest, RepaintPanelsDrawsEveryPanelOfTheSeries)
{
    auto second = MakePanel(320, 200);
    TScopeSeries& s = AddSeries({{60, 20}, {240, 20}});
    second->AddSeries(&s);
    panel->ForcePaint();
    second->ForcePaint();
    panel->SetBackgroundColor(clNavy); // stored; neither panel draws it yet
    second->SetBackgroundColor(clNavy);
    // With AutoPaint off the setters only stored the colour, so what follows is the work of
    // RepaintPanels alone.
    EXPECT_NE(Pixel(panel->Plane(), 320, 200), Rgb(clNavy));
    EXPECT_NE(Pixel(second->Plane(), 150, 150), Rgb(clNavy));
    s.RepaintPanels();
    EXPECT_EQ(Pixel(panel->Plane(), 320, 200), Rgb(clNavy));
    EXPECT_EQ(Pixel(second->Plane(), 150, 150), Rgb(clNavy));

    // Letting go of the series unregisters the panel and draws an empty screen.
    second->RemoveAllSeries();
    EXPECT_TRUE(second->Series.empty());
    // The panel that let go is gone from the series' list, so the series keeps no pointer to it
    // when it is destroyed at the end of the test.
    EXPECT_EQ(s.GetPanels(), std::vector<TScopeSeriesPanel*>{panel.get()});
}

TEST_F(ScopePanelTest, DrawingTracesOnlyWhileTheTraceIsOn)
{
    TScopeSeries& s = AddSeries({{60, 20}, {240, 20}});
    s.Style = ssWIDE_BAR;
    // The mode is shared beyond this test, so it is kept here and put back at the end.
    const uint8_t mode = DebugTraceMode();
    for (uint8_t traceMode : {uint8_t{0}, uint8_t{2}}) {
        SetDebugTraceMode(traceMode);
        // Everything up to GetCapturedStderr is collected, so no expectation is made in between.
        testing::internal::CaptureStderr();
        panel->ForcePaint();
        // The conversion writes its trace line for a window without length, which is why the
        // window is collapsed for one call and restored for the next pass.
        panel->EndTime = panel->StartTime; // a window without length: the x is remembered
        panel->i32DateToX(kStart);
        panel->EndTime = kStart + 5 * kMinute;
        const std::string trace = testing::internal::GetCapturedStderr();
        if (traceMode == 0) {
            EXPECT_EQ(trace, "");
            continue;
        }
        // The lines are looked for anywhere in the trace, so their order is not checked. The
        // series has two points, and vDrawWidebar is expected twice in a row.
        for (const char* line : {"vDrawGrid\n", "vDrawGrid while loop Float64\n", "vDrawGrid before for loop\n",
                                 "vDrawCoordinates before for loop\n", "vDrawSeries\n", "vDrawSeries before for loop \n",
                                 "vDrawWidebar\nvDrawWidebar\n", "i32DateToX : date: 12:00:00\n"})
            EXPECT_NE(trace.find(line), std::string::npos) << line;
    }
    SetDebugTraceMode(mode);
}

TEST_F(ScopePanelTest, DegeneratePanelsFinishDrawing)
{
    const struct {
        const char* name;
        int width;
        int height;
        double window; // seconds
        double maxValue;
        bool valueGrid;
    } cases[] = {
        {"no height", 640, 0, 300, 100, false},
        {"borders leave no height", 640, 4, 300, 100, false},
        {"one pixel of height", 640, 5, 300, 100, true},
        {"zero-length window", 640, 300, 0, 100, true},
        {"half a second", 640, 300, 0.5, 100, true},
        {"negative window", 640, 300, -300, 100, true},
        {"maximum equal to minimum", 640, 300, 300, -135, false},
        {"maximum below minimum", 640, 300, 300, -200, false},
        {"no width", 0, 300, 300, 100, true},
    };
    for (const auto& c : cases) {
        // A window has to have at least one pixel to be exposed, so the panel is shown first and
        // gets its real size, possibly zero, afterwards.
        auto degenerate = MakePanel(std::max(c.width, 1), std::max(c.height, 1));
        degenerate->resize(c.width, c.height);
        degenerate->EndTime = degenerate->StartTime + c.window * kSecond;
        degenerate->MaxValue = c.maxValue;
        // The points lie just before the start, on it, inside and just after the end, so the run
        // crosses both edges. The second series adds values of 1e300 either way, which have to be
        // clamped.
        TScopeSeries& wide = AddSeries({{-1, 10}, {0, 20}, {0.2, 30}, {150, 40}, {301, 50}}, degenerate.get());
        wide.SetShowDots(true);
        wide.SetLineWidth(3);
        wide.Style = ssWIDE_BAR;
        AddSeries({{-1, 10}, {0, 20}, {0.2, 1e300}, {150, -1e300}, {301, 50}}, degenerate.get()).Style = ssFLAT_LINE;
        const double stepBefore = 1234;
        // A number that no grid step takes: if it is still there after drawing, the value grid was
        // left out.
        degenerate->ValueStep = stepBefore;
        // The guard is there for a drawing loop that would not end. RemoveAllSeries is inside it
        // because it draws too, and it has to run before the panel is destroyed.
        RunWithHangGuard(c.name, [&] {
            degenerate->ForcePaint();
            degenerate->RemoveAllSeries();
        });
        // Panels without any width or height are only required to finish, so their valueGrid entry
        // is not read.
        if (c.width > 0 && c.height > 0) {
            EXPECT_EQ(degenerate->ValueStep != stepBefore, c.valueGrid) << c.name;
        }
        // c is a reference into the array, so its address minus the array gives the row number for
        // the picture's name.
        if (c.width >= 640 && c.height >= 300)
            SaveWidgetPicture(degenerate.get(), std::string("scope_degenerate_") + std::to_string(&c - cases));
    }
}

} // namespace
