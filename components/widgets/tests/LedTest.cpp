// The LED under the offscreen platform: state colours and shapes at computed pixels, the setter
// rules, the click rules with their event order, and sizing to its text.
#include "Led.h"

#include "QtColor.h"
#include "UiTestSupport.h"

#include <QHBoxLayout>
#include <QMouseEvent>

#include <string>
#include <vector>

namespace {

// Counts the paints a widget gets.
class PaintCounter : public QObject {
public:
    // The widget does not own the counter. Qt drops a destroyed event filter by itself, so a
    // counter on the stack may go before the widget it watches.
    explicit PaintCounter(QWidget* widget) { widget->installEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++count;
        // False passes the event on, so the widget still paints while it is being counted.
        return false;
    }
};

class LedTest : public UiTest {
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        window = std::make_unique<QWidget>();
        window->resize(400, 200);
        // The window owns the LED as its parent, hence the raw pointer. Created before show(), the
        // child becomes visible together with the window.
        led = new TLed(window.get());
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }
    void TearDown() override
    {
        // Deletes the LED too, so led dangles from here until the next SetUp. The widgets go
        // before the base class tears down.
        window.reset();
        UiTest::TearDown();
    }

    // Reads the LED's own bitmap rather than the screen. The mask drops the alpha byte, so that
    // only red, green and blue are compared.
    QRgb Pixel(int x, int y) const { return led->Bitmap().pixel(x, y) & 0xFFFFFF; }
    static QRgb Rgb(TColor color) { return ToQColor(color).rgb() & 0xFFFFFF; }

    std::unique_ptr<QWidget> window;
    TLed* led = nullptr;
};

TEST_F(LedTest, StateColoursAndShapes)
{
    EXPECT_EQ(led->size(), QSize(50, 50));
    const struct {
        bool on, enabled;
        TColor colour;
    } states[] = {{false, true, clGreen}, {true, true, clLime}, {true, false, clGray}, {false, false, clGray}};
    // No events are processed between the setters and the pixel check, so each setter has to have
    // redrawn the bitmap by the time it returns. Gray wins over both lamp states while the LED is
    // disabled.
    for (const auto& s : states) {
        led->vSetLedState(s.on);
        led->vSetEnabled(s.enabled);
        EXPECT_EQ(Pixel(25, 25), Rgb(s.colour)) << s.on << s.enabled;
    }
    // The last row left the LED disabled and off. The shape checks below expect the lit colour, so
    // both are set back.
    led->vSetEnabled(true);
    led->vSetLedState(true);
    // A circle leaves the background in its corners, outlined 1 pixel in black.
    EXPECT_EQ(Pixel(1, 1), Rgb(clBtnFace));
    EXPECT_EQ(Pixel(48, 48), Rgb(clBtnFace));
    EXPECT_EQ(Pixel(25, 0), Rgb(clBlack));
    // A rectangle covers the whole control.
    led->vSetLedShape(lsRectangle);
    EXPECT_EQ(Pixel(0, 0), Rgb(clBlack));
    EXPECT_EQ(Pixel(49, 49), Rgb(clBlack));
    EXPECT_EQ(Pixel(1, 1), Rgb(clLime));
    // A pen of 3 on the outline at column 0 covers columns -1, 0 and 1, so column 1 turns black
    // and column 2 still shows the lamp.
    led->vSetBorderSize(3); // centred on the outline: its outer pixel lies beyond the edge
    EXPECT_EQ(Pixel(1, 25), Rgb(clBlack));
    EXPECT_EQ(Pixel(2, 25), Rgb(clLime));
    led->vSetOFFColor(clRed);
    led->vSetLedState(false);
    EXPECT_EQ(Pixel(25, 25), Rgb(clRed));
}

TEST_F(LedTest, BorderSizeIsKeptWithinOneToFiveAndOnlyAChangeRepaints)
{
    PaintCounter paints(led);
    const struct {
        int asked, kept;
        bool repainted;
    } cases[] = {{0, 1, false}, {9, 5, true}, {5, 5, false}, {3, 3, true}, {-4, 1, true}};
    // Each row starts from the size the row before it kept. The comparison is made after limiting:
    // 0 becomes 1, which the LED already has, so nothing is painted, while -4 also becomes 1 but
    // replaces 3 and repaints.
    for (const auto& c : cases) {
        const int before = paints.count;
        led->vSetBorderSize(c.asked);
        EXPECT_EQ(led->BorderSize(), c.kept) << c.asked;
        // The event loop does not run in between, so only a paint made inside the setter is
        // counted.
        EXPECT_EQ(paints.count > before, c.repainted) << c.asked;
    }
}

TEST_F(LedTest, ClickRulesAndEventOrder)
{
    std::vector<std::string> events;
    // Both handlers append to one list, which shows the order of the two events and not just that
    // each arrived.
    led->OnLedClick = [&](TLed*) { events.push_back("click"); };
    led->OnStateChange = [&](TLed*, bool state) { events.push_back(state ? "on" : "off"); };
    const struct {
        bool enabled, toggles;
        std::vector<std::string> expected;
        bool stateAfter;
    } cases[] = {
        {true, false, {"click"}, false},
        {true, true, {"on", "click"}, true},
        {true, true, {"off", "click"}, false},
        {false, true, {}, false},
        {false, false, {}, false},
    };
    // The lamp state carries over from row to row: the second row switches it on, the third off
    // again, and the disabled rows must leave it off.
    for (const auto& c : cases) {
        events.clear();
        led->vSetEnabled(c.enabled);
        led->ChangeStateOnClick = c.toggles;
        QTest::mouseClick(led, Qt::LeftButton, Qt::NoModifier, QPoint(25, 25));
        EXPECT_EQ(events, c.expected);
        EXPECT_EQ(led->bGetLedState(), c.stateAfter);
    }
    // Setting the same state again repaints without the event.
    events.clear();
    led->vSetLedState(false);
    EXPECT_TRUE(events.empty());
}

TEST_F(LedTest, TextAndAutoSize)
{
    led->vSetLedShape(lsRectangle);
    led->vSetLedTextEnabled(true);
    led->vSetLedText(""); // an empty text draws nothing over the lamp
    for (int x = 2; x < 48; ++x)
        ASSERT_EQ(Pixel(x, 25), Rgb(clGreen)) << x;
    led->vSetLedTextFontColor(clBlack);
    led->vSetLedText("ONLINE");
    bool textDrawn = false;
    // One pure black pixel is enough, as the glyphs depend on the installed font. Columns 0 and 49
    // are left out because the border there is black as well.
    for (int x = 2; x < 48; ++x)
        textDrawn = textDrawn || Pixel(x, 25) == Rgb(clBlack);
    EXPECT_TRUE(textDrawn);

    QImage probe(1, 1, QImage::Format_RGB32);
    // The image only serves to measure. Taking the width with the LED's own font at size 12 in
    // bold keeps the expectation independent of the fonts installed.
    TCanvas canvas(probe);
    canvas.SetFont(FontWithStyles(led->font(), 12, fsBold), clBlack);
    const int textWidth = canvas.TextExtent("A much longer verdict").width();
    led->vSetLedTextFontStyle(fsBold);
    led->vSetLedTextFontSize(12);
    led->vSetAutoSize(true);
    led->vSetLedText("A much longer verdict");
    EXPECT_EQ(led->width(), textWidth + 6);
    EXPECT_EQ(led->height(), 50);

    // Placed by a layout that makes it fill its place: it keeps its width.
    auto* row = new QHBoxLayout(window.get());
    auto* filled = new TLed(window.get());
    row->addWidget(filled);
    window->resize(100, 60);
    // Lets the layout place the new LED first, so that the width noted next is the one the layout
    // gave it.
    QApplication::processEvents();
    const int width = filled->width();
    filled->vSetLedTextEnabled(true);
    filled->vSetAutoSize(true);
    filled->vSetLedText("A text far wider than the place this LED has been given");
    EXPECT_EQ(filled->width(), width);
}

TEST(LedWithoutWindow, DrawsIntoItsBitmapButShowsNothing)
{
    // There is no fixture here, so the test holds the application object itself. It is declared
    // before the LED and therefore outlives it.
    auto app = CreateTestApplication();
    TLed led;
    led.vSetLedState(true);
    led.vSetLedText("x"); // paints at once: into the bitmap only
    EXPECT_FALSE(led.isVisible());
    EXPECT_EQ(led.Bitmap().pixel(25, 25) & 0xFFFFFF, ToQColor(clLime).rgb() & 0xFFFFFF);
}

} // namespace
