// The value bar under the offscreen platform: the range setters, value changes and their event,
// and the drawing at computed pixels (zones, needle, full width, borders).
#include "ValueBar.h"

#include "Led.h"
#include "QtColor.h"
#include "UiTestSupport.h"

#include <QGridLayout>
#include <QLabel>

#include <string>

namespace {

// Gives each test a bar on a window that is already exposed, since a bar that is not visible does
// not draw. The tests change the bar through its setters and then read its bitmap, and the change
// handler counts events in a member. The pixel positions assume the bar's initial size of 100 x 20
// and its initial range of 0 to 100, so one unit of value is one column.
class ValueBarTest : public UiTest {
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        window = std::make_unique<QWidget>();
        window->resize(300, 100);
        // The window is the bar's parent and deletes it; the member is a plain pointer that must
        // not be deleted.
        bar = new TValueBar(window.get());
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        // Attached last, so the count covers what the test itself does.
        bar->OnChanged = [this](TValueBar*) { ++changes; };
    }
    void TearDown() override
    {
        // Deletes the bar along with the window, before the base fixture is torn down.
        window.reset();
        UiTest::TearDown();
    }

    // Reads the bar's own bitmap, not the screen. The alpha byte is masked off here and in Rgb so
    // that the two compare by colour alone.
    QRgb Pixel(int x, int y) const { return bar->Bitmap().pixel(x, y) & 0xFFFFFF; }
    static QRgb Rgb(TColor color) { return ToQColor(color).rgb() & 0xFFFFFF; }
    std::string Range() const
    {
        return std::to_string(bar->Min()) + " " + std::to_string(bar->LowPoint()) + " " +
               std::to_string(bar->HighPoint()) + " " + std::to_string(bar->Max());
    }

    std::unique_ptr<QWidget> window;
    TValueBar* bar = nullptr;
    int changes = 0;
};

TEST_F(ValueBarTest, RangeSetters)
{
    // Every case starts from 0 20 80 100, and the neighbours give way in different manners. A
    // maximum of 50 pulls the high point down to 50, but a maximum of 0 stops at 21, one above the
    // low point. A high point of 300 raises the maximum, a low point of 90 stops at 79, one below
    // the high point, and a minimum of 50 stops at the low point. Negative values change nothing.
    const struct {
        const char* call;
        void (TValueBar::*setter)(int);
        int value;
        const char* range; // Min LowPoint HighPoint Max
    } cases[] = {
        {"max 0", &TValueBar::vSetMax, 0, "0 20 21 21"},
        {"max 50", &TValueBar::vSetMax, 50, "0 20 50 50"},
        {"max 500", &TValueBar::vSetMax, 500, "0 20 80 500"},
        {"max -1", &TValueBar::vSetMax, -1, "0 20 80 100"},
        {"high 300", &TValueBar::vSetHighPoint, 300, "0 20 300 300"},
        {"high 10", &TValueBar::vSetHighPoint, 10, "0 20 21 100"},
        {"low 90", &TValueBar::vSetLowPoint, 90, "0 79 80 100"},
        {"low -3", &TValueBar::vSetLowPoint, -3, "0 20 80 100"},
        {"min 50", &TValueBar::vSetMin, 50, "20 20 80 100"},
        {"min 5", &TValueBar::vSetMin, 5, "5 20 80 100"},
    };
    for (const auto& c : cases) {
        TValueBar fresh;
        (fresh.*c.setter)(c.value);
        // Range reads through the member, so it is pointed at the local bar; the window still owns
        // the first one.
        bar = &fresh;
        EXPECT_EQ(Range(), c.range) << c.call;
    }
}

TEST_F(ValueBarTest, ValueClampsAndFiresOnEveryArgumentThatDiffers)
{
    // A negative value leaves the bar at 0 and fires no event.
    bar->vSetValue(-1);
    EXPECT_EQ(bar->Value(), 0);
    EXPECT_EQ(changes, 0);
    // Values above the maximum are stored as the maximum, here 100.
    bar->vSetValue(150);
    EXPECT_EQ(bar->Value(), 100);
    EXPECT_EQ(changes, 1);
    bar->vSetValue(150); // the argument differs from the value held: fires again
    EXPECT_EQ(changes, 2);
    // Equal to the value held, so there is no event and the count stays at 2.
    bar->vSetValue(100);
    EXPECT_EQ(changes, 2);
    bar->vSetMax(200); // a later range change does not clamp again
    bar->vSetMin(10);
    EXPECT_EQ(bar->Value(), 100);
}

TEST_F(ValueBarTest, ZonesNeedleAndWidths)
{
    // The whole bar takes the colour of the zone its value is in: at 90 it is red even at column
    // 45. The high point of 80 still belongs to the middle zone, and status bar mode ignores the
    // zones.
    const struct {
        int value;
        TdValueBarMode mode;
        TColor colour;
    } cases[] = {{10, vbmVALUEBAR, clYellow}, {50, vbmVALUEBAR, clTeal}, {90, vbmVALUEBAR, clRed},
                 {80, vbmVALUEBAR, clTeal},   {10, vbmSTATUSBAR, clTeal}, {90, vbmSTATUSBAR, clTeal}};
    for (const auto& c : cases) {
        bar->vSetValueBarMode(c.mode);
        bar->vSetValue(c.value);
        // Half the value is well inside the filled part: column 25 for 50. The needle stands at
        // the value's own column, and the background starts one further on.
        EXPECT_EQ(Pixel(c.value / 2, 10), Rgb(c.colour)) << c.value << " " << c.mode;
        EXPECT_EQ(Pixel(c.value, 10), Rgb(clBlack)) << "needle at " << c.value;
        EXPECT_EQ(Pixel(c.value + 1, 10), Rgb(clWhite)) << c.value;
        EXPECT_EQ(Pixel(c.value, 0), Rgb(clBlack)) << "border";
    }
    bar->vSetValueBarMode(vbmVALUEBAR);
    bar->vSetNeedleWidth(3); // x = 50 - 1: columns 48..50
    bar->vSetValue(50);
    EXPECT_EQ(Pixel(47, 10), Rgb(clTeal));
    EXPECT_EQ(Pixel(48, 10), Rgb(clBlack));
    EXPECT_EQ(Pixel(50, 10), Rgb(clBlack));
    EXPECT_EQ(Pixel(51, 10), Rgb(clWhite));
    bar->vSetNeedleEnabled(false);
    // With the needle off, the bar's colour shows in a column the needle covered.
    EXPECT_EQ(Pixel(49, 10), Rgb(clTeal));
    bar->vSetNeedleWidth(1);

    bar->vSetValue(2); // 2 pixels: neither bar nor needle
    bar->vSetNeedleEnabled(true);
    for (int x = 1; x < 5; ++x)
        EXPECT_EQ(Pixel(x, 10), Rgb(clWhite)) << x;
    // The smallest value that draws here. Column 1 is the first inside the border, and 3 is below
    // the low point of 20, hence yellow.
    bar->vSetValue(3);
    EXPECT_EQ(Pixel(1, 10), Rgb(clYellow));

    bar->resize(97, 20); // 97 / 100 * 100 in 32-bit reals: the value at Max fills all
    bar->vSetValue(100);
    // In a bar 97 wide the border takes column 96, so 95 is the last column inside it.
    EXPECT_EQ(Pixel(95, 10), Rgb(clRed));
}

TEST_F(ValueBarTest, BordersOfEvenAndOddWidth)
{
    bar->vSetBorderColor(clNavy);
    // 2: the rectangle (1, 1, W, H); 3: (1, 1, W - 1, H - 1); both 0..2 or 0..1 wide at the edges.
    const struct {
        int width;
        int inside; // first column inside the border on the left; the right mirrors it
    } cases[] = {{1, 1}, {2, 2}, {3, 3}};
    // The value is still 0, so nothing but background lies inside the border. For width 3, columns
    // 0 to 2 and 97 to 99 are navy, and columns 3 and 96 are white.
    for (const auto& c : cases) {
        bar->vSetBorderWidth(c.width);
        for (int x = 0; x < c.inside; ++x) {
            EXPECT_EQ(Pixel(x, 10), Rgb(clNavy)) << c.width << " at " << x;
            EXPECT_EQ(Pixel(99 - x, 10), Rgb(clNavy)) << c.width << " at " << 99 - x;
            EXPECT_EQ(Pixel(50, x), Rgb(clNavy)) << c.width;
            EXPECT_EQ(Pixel(50, 19 - x), Rgb(clNavy)) << c.width;
        }
        EXPECT_EQ(Pixel(c.inside, 10), Rgb(clWhite)) << c.width;
        EXPECT_EQ(Pixel(99 - c.inside, 10), Rgb(clWhite)) << c.width;
    }
}

// The background and bar start from a 1-pixel pen every time: drawing a state twice gives the
// same picture as drawing it once.
TEST_F(ValueBarTest, OneStatePaintsOneWay)
{
    auto* other = new TValueBar(window.get());
    other->move(0, 40);
    // A child added to a window already on show stays hidden until shown itself, and would then
    // have no bitmap to compare.
    other->show();
    // Both bars get the same calls in the same order, so the two extra paints below are the one
    // difference between them.
    for (TValueBar* b : {bar, other}) {
        b->vSetBorderColor(clNavy);
        b->vSetBorderWidth(3);
        b->vSetValue(50);
    }
    bar->Paint();
    bar->Paint();
    // Sizes are checked first so that the loop reads inside both bitmaps; its assertion stops at
    // the first differing pixel instead of reporting up to 2000.
    ASSERT_EQ(bar->Bitmap().size(), other->Bitmap().size());
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 100; ++x)
            ASSERT_EQ(bar->Bitmap().pixel(x, y), other->Bitmap().pixel(x, y)) << x << "," << y;
}

TEST_F(ValueBarTest, AnInvisibleBarDoesNotDraw)
{
    // Neither the setters nor a direct Paint may create the bitmap while the bar has not been
    // shown.
    TValueBar hidden;
    hidden.vSetValue(40);
    hidden.vSetText("x");
    hidden.Paint();
    EXPECT_TRUE(hidden.Bitmap().isNull());
}

TEST_F(ValueBarTest, PictureOfLedsAndValueBars)
{
    // Parent of every widget below, so all of them go when it leaves scope. Nothing is compared
    // here; the result is a picture to look at.
    QWidget board;
    auto* grid = new QGridLayout(&board);
    const struct {
        const char* text;
        _LedShape shape;
        bool on, enabled;
        TColor off;
    } leds[] = {{"", lsCircle, false, true, clGreen},         {"", lsCircle, true, true, clGreen},
                {"", lsCircle, true, false, clGreen},         {"ONLINE", lsRectangle, true, true, clGreen},
                {"OFFLINE", lsRectangle, false, true, clGreen}, {"Illegal value", lsRectangle, false, true, clRed}};
    int column = 0;
    for (const auto& l : leds) {
        auto* led = new TLed(&board);
        led->setFixedSize(l.shape == lsCircle ? QSize(37, 37) : QSize(95, 37));
        led->vSetLedShape(l.shape);
        led->vSetOFFColor(l.off);
        led->vSetLedState(l.on);
        led->vSetEnabled(l.enabled);
        led->vSetLedTextFontStyle(fsBold);
        // Entries without a text have their text switched off rather than drawn empty.
        led->vSetLedTextEnabled(!std::string(l.text).empty());
        led->vSetLedText(l.text);
        grid->addWidget(led, 0, column++);
    }
    const struct {
        int value;
        TdValueBarMode mode;
        bool design;
        const char* text;
    } bars[] = {{10, vbmVALUEBAR, false, "10 %"},
                {55, vbmVALUEBAR, false, "Reading values 55/100"},
                {95, vbmVALUEBAR, false, ""},
                {95, vbmSTATUSBAR, false, "status"},
                {0, vbmVALUEBAR, true, "zones"}};
    // Row 0 holds the six LEDs, one per column; each bar takes a row of its own and spans those
    // six columns.
    int row = 1;
    for (const auto& b : bars) {
        auto* valueBar = new TValueBar(&board);
        valueBar->setFixedSize(304, 24);
        valueBar->vSetValueBarMode(b.mode);
        valueBar->vSetShowDesignBar(b.design);
        valueBar->vSetTextEnabled(true);
        valueBar->vSetText(b.text);
        valueBar->vSetValue(b.value);
        grid->addWidget(valueBar, row++, 0, 1, 6);
    }
    board.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&board));
    SaveWidgetPicture(&board, "LedsAndValueBars");
}

} // namespace
