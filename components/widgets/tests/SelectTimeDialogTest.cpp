// The time dialog driven through its modal window: the minimum, the arrows' refusal, the hidden
// units and the window's width, and what Set, Cancel and the title bar leave.
#include "SelectTimeDialog.h"

#include "UiTestSupport.h"

#include <QGroupBox>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionGroupBox>

namespace {

using SelectTimeDialogTest = UiTest;

// Where the style draws the box's caption.
QRect CaptionRect(const QGroupBox& box)
{
    // The option is filled by hand because QGroupBox keeps its own initStyleOption protected.
    // Title, alignment and shown parts all affect where the style puts the label.
    QStyleOptionGroupBox option;
    option.initFrom(&box);
    option.text = box.title();
    option.textAlignment = box.alignment();
    option.subControls = QStyle::SC_GroupBoxLabel | QStyle::SC_GroupBoxFrame;
    option.lineWidth = 1;
    return box.style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, &box);
}

// Numbers are not padded, so 45 minutes and 1 second after two reads "2:45:1".
std::string Text(const TTimeValue& time)
{
    return std::to_string(time.Hours) + ":" + std::to_string(time.Minutes) + ":" + std::to_string(time.Seconds);
}

TEST_F(SelectTimeDialogTest, MinimumSettersAndTimeValues)
{
    TSelectTimeDialog dialog;
    EXPECT_EQ(dialog.Caption, "Select time");
    EXPECT_EQ(dialog.TimeSelectionItems.size(), 3u);
    // Minimums out of range are pulled back to the unit's largest value: 30 hours to 23, 60
    // minutes and 75 seconds to 59.
    dialog.vSetMinHours(30);
    dialog.vSetMinMins(60);
    dialog.vSetMinSecs(75);
    EXPECT_EQ(dialog.u32GetMinHours(), 23u);
    EXPECT_EQ(dialog.u32GetMinMins(), 59u);
    EXPECT_EQ(dialog.u32GetMinSecs(), 59u);

    TTimeValue a;
    a.Set(30, 99, 99); // unchecked
    EXPECT_EQ(Text(a), "30:99:99");
    TTimeValue b;
    b.SetHours(1);
    b.SetMinutes(59);
    EXPECT_TRUE(b.bEarlierThan(a));
    EXPECT_FALSE(a.bEarlierThan(b));
    // 1 * 3600 + 59 * 60 = 7140, so the seconds, which were not set, count as 0.
    EXPECT_EQ(b.u32SecondsOfDay(), 7140u);
    b.Clear();
    EXPECT_EQ(b.u32SecondsOfDay(), 0u);
}

TEST_F(SelectTimeDialogTest, OpensAtTheMinimumAndTheArrowsRefuseLess)
{
    TSelectTimeDialog dialog;
    dialog.vSetMinHours(1);
    dialog.vSetMinMins(30);
    // Execute blocks until the window closes, so the step that works the window is queued first
    // and runs from inside Execute.
    ModalDriver driver;
    std::string opened;
    // The arrows are expected to show 30, so -1 makes the checks below fail if the step did not
    // run.
    int minutesAfterRefusal = -1;
    int minutesAfterStepDown = -1;
    driver.Then([&](QWidget* window) {
        // The cast is unchecked: the step relies on the window it is handed being the dialog's
        // form.
        auto& form = *static_cast<TSelectTimeDialogForm*>(window);
        opened = std::to_string(form.HourArrows->value()) + ":" + std::to_string(form.MinArrows->value()) + ":" +
                 std::to_string(form.SecArrows->value());
        form.HourArrows->setValue(2);
        form.MinArrows->setValue(29); // refused although the hours show 2
        minutesAfterRefusal = form.MinArrows->value();
        // From 30 a step down would reach 29, which is refused just as the typed value was.
        form.MinArrows->stepDown();
        minutesAfterStepDown = form.MinArrows->value();
        form.MinArrows->setValue(45);
        form.SecArrows->stepUp();
        // Refused because the minimum has 1 hour; the hours stay at 2, as the selected time
        // checked at the end shows.
        form.HourArrows->setValue(0); // below the minimum's hours
        EXPECT_EQ(form.width(), 297);
        SaveWidgetPicture(&form, "SelectTimeDialogForm");
        form.SetButton->click();
    });
    EXPECT_TRUE(dialog.Execute());
    EXPECT_EQ(opened, "1:30:0");
    EXPECT_EQ(minutesAfterRefusal, 30);
    EXPECT_EQ(minutesAfterStepDown, 30);
    EXPECT_EQ(Text(dialog.SelectedTime()), "2:45:1");
}

// Each layout: the window narrows by a box per hidden unit, the shown boxes close up from the
// left, and every box, caption, edit and button stays whole and clear of the button panel.
TEST_F(SelectTimeDialogTest, HiddenUnitsNarrowTheWindowAndEveryBoxStaysInSight)
{
    // Each hidden unit takes 61 pixels off the width: 297, then 236, then 175. A layout added here
    // needs its width worked out the same way.
    const struct {
        const char* name;
        TTimeSelectionItems items;
        int width;
    } cases[] = {
        {"all", {tsiHOUR, tsiMIN, tsiSEC}, 297},
        {"minutes and seconds", {tsiMIN, tsiSEC}, 236},
        {"hours and seconds", {tsiHOUR, tsiSEC}, 236},
        {"hours and minutes", {tsiHOUR, tsiMIN}, 236},
        {"seconds", {tsiSEC}, 175},
        {"minutes", {tsiMIN}, 175},
        {"hours", {tsiHOUR}, 175},
    };
    for (const auto& c : cases) {
        // The layout's name is added to failures raised in the step too, since the step runs while
        // this scope is open.
        SCOPED_TRACE(c.name);
        TSelectTimeDialog dialog;
        dialog.TimeSelectionItems = c.items;
        ModalDriver driver;
        // Capturing by reference is sound because the step runs during Execute, while c and dialog
        // still exist.
        driver.Then([&](QWidget* window) {
            auto& form = *static_cast<TSelectTimeDialogForm*>(window);
            EXPECT_EQ(form.width(), c.width);
            const QWidget* panel = form.findChild<QWidget*>("ButtonPanel");
            // The panel's geometry is read for every shown box below. The assertion leaves just
            // this step, not the whole test.
            ASSERT_NE(panel, nullptr);
            EXPECT_TRUE(InsideParent(panel));
            EXPECT_TRUE(InsideParent(form.SetButton));
            EXPECT_TRUE(InsideParent(form.CancelButton));
            // Expected x of the next shown box. Hidden boxes skip the increment, so with minutes
            // and seconds the minutes stand at 4 and the seconds at 68.
            int left = 4;
            const std::pair<QGroupBox*, TdTimeSelectionItem> boxes[] = {
                {form.HourBox, tsiHOUR}, {form.MinuteBox, tsiMIN}, {form.SecondBox, tsiSEC}};
            for (const auto& [box, item] : boxes) {
                const std::string title = box->title().toStdString();
                EXPECT_EQ(box->isVisible(), c.items.count(item) == 1) << title;
                if (!box->isVisible())
                    continue;
                EXPECT_EQ(box->x(), left) << title;
                left += 64;
                EXPECT_TRUE(InsideParent(box)) << title;
                EXPECT_FALSE(box->geometry().intersects(panel->geometry())) << title;
                const QRect caption = CaptionRect(*box);
                // Two separate checks: the caption's rectangle must lie inside the box, and it
                // must be wide enough for the whole title, as a style may shorten the rectangle to
                // fit.
                EXPECT_TRUE(box->rect().contains(caption)) << title << ": the caption is cut";
                EXPECT_GE(caption.width(), box->fontMetrics().horizontalAdvance(box->title())) << title;
                // Direct children are enough: they are measured against this box, while anything
                // nested deeper belongs to the edit itself.
                for (const QWidget* edit : box->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
                    EXPECT_TRUE(InsideParent(edit)) << title;
            }
            if (c.items == TTimeSelectionItems{tsiMIN, tsiSEC})
                SaveWidgetPicture(&form, "SelectTimeDialogForm-without-hours");
            form.CancelButton->click();
        });
        EXPECT_FALSE(dialog.Execute());
    }
}

TEST_F(SelectTimeDialogTest, CancelAndTheTitleBarKeepTheTimeOrRaiseItToTheMinimum)
{
    // The minimum is 1:0:30 and is compared as a whole time, not unit by unit. 5:6:7 is kept
    // although 7 seconds is under 30, and 0:10:0 becomes 1:0:30 rather than 1:10:30.
    const struct {
        const char* what;
        TTimeValue selected;
        ModalDriver::Action close;
        const char* after;
    } cases[] = {
        {"cancel", {5, 6, 7}, ModalDriver::ClickButton("CancelButton"), "5:6:7"},
        {"cancel below the minimum", {0, 10, 0}, ModalDriver::ClickButton("CancelButton"), "1:0:30"},
        {"title bar", {0, 0, 0}, ModalDriver::CloseWindow(), "1:0:30"},
    };
    for (const auto& c : cases) {
        TSelectTimeDialog dialog;
        dialog.vSetMinHours(1);
        dialog.vSetMinSecs(30);
        dialog.SetSelectedTime(c.selected);
        ModalDriver driver;
        // The closing action is itself the driver's step, so one loop covers both the button and
        // the title bar.
        driver.Then(c.close);
        EXPECT_FALSE(dialog.Execute()) << c.what;
        EXPECT_EQ(Text(dialog.SelectedTime()), c.after) << c.what;
    }
}

} // namespace
