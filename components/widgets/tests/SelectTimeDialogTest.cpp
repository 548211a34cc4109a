// The time dialog driven through its modal window: the minimum, the arrows' refusal, the hidden
// units and the window's width, and what Set, Cancel and the title bar leave.
#include "SelectTimeDialog.h"

#include "UiTestSupport.h"

#include <QGroupBox>
#include <QPushButton>

namespace {

using SelectTimeDialogTest = UiTest;

std::string Text(const TTimeValue& time)
{
    return std::to_string(time.Hours) + ":" + std::to_string(time.Minutes) + ":" + std::to_string(time.Seconds);
}

TEST_F(SelectTimeDialogTest, MinimumSettersAndTimeValues)
{
    TSelectTimeDialog dialog;
    EXPECT_EQ(dialog.Caption, "Select time");
    EXPECT_EQ(dialog.TimeSelectionItems.size(), 3u);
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
    EXPECT_EQ(b.u32SecondsOfDay(), 7140u);
    b.Clear();
    EXPECT_EQ(b.u32SecondsOfDay(), 0u);
}

TEST_F(SelectTimeDialogTest, OpensAtTheMinimumAndTheArrowsRefuseLess)
{
    TSelectTimeDialog dialog;
    dialog.vSetMinHours(1);
    dialog.vSetMinMins(30);
    ModalDriver driver;
    std::string opened;
    int minutesAfterRefusal = -1;
    int minutesAfterStepDown = -1;
    driver.Then([&](QWidget* window) {
        auto& form = *static_cast<TSelectTimeDialogForm*>(window);
        opened = std::to_string(form.HourArrows->value()) + ":" + std::to_string(form.MinArrows->value()) + ":" +
                 std::to_string(form.SecArrows->value());
        form.HourArrows->setValue(2);
        form.MinArrows->setValue(29); // refused although the hours show 2
        minutesAfterRefusal = form.MinArrows->value();
        form.MinArrows->stepDown();
        minutesAfterStepDown = form.MinArrows->value();
        form.MinArrows->setValue(45);
        form.SecArrows->stepUp();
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

TEST_F(SelectTimeDialogTest, HiddenUnitsNarrowTheWindow)
{
    const struct {
        TTimeSelectionItems items;
        int width;
    } cases[] = {{{tsiMIN, tsiSEC}, 236}, {{tsiSEC}, 175}, {{tsiHOUR, tsiMIN, tsiSEC}, 297}};
    for (const auto& c : cases) {
        TSelectTimeDialog dialog;
        dialog.TimeSelectionItems = c.items;
        ModalDriver driver;
        driver.Then([&](QWidget* window) {
            auto& form = *static_cast<TSelectTimeDialogForm*>(window);
            EXPECT_EQ(form.width(), c.width);
            EXPECT_EQ(form.HourBox->isVisible(), c.items.count(tsiHOUR) == 1);
            EXPECT_EQ(form.MinuteBox->isVisible(), c.items.count(tsiMIN) == 1);
            EXPECT_EQ(form.MinuteBox->x(), 68); // the boxes keep their places
            EXPECT_EQ(form.SecondBox->x(), 132);
            form.CancelButton->click();
        });
        EXPECT_FALSE(dialog.Execute());
    }
}

TEST_F(SelectTimeDialogTest, CancelAndTheTitleBarKeepTheTimeOrRaiseItToTheMinimum)
{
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
        driver.Then(c.close);
        EXPECT_FALSE(dialog.Execute()) << c.what;
        EXPECT_EQ(Text(dialog.SelectedTime()), c.after) << c.what;
    }
}

} // namespace
