/*
 * Checks that the arrow buttons move the number in a line edit by the increment, and that clicks
 * and SetPosition both stay within the range.
 */
#include "UpDown.h"
#include "support/UiTestSupport.h"

#include <QLineEdit>
#include <QToolButton>

#include <vector>

namespace {

using UpDownTest = UiTest;

TEST_F(UpDownTest, StepsByItsIncrementWithinTheRange)
{
    QLineEdit edit;
    TUpDown arrows(&edit, 100, 1000, nullptr, 100);
    std::vector<int> clicked;
    arrows.OnClick = [&clicked](int position) { clicked.push_back(position); };
    arrows.SetPosition(450);
    EXPECT_EQ(edit.text(), "450");
    arrows.ButtonUp->click();
    EXPECT_EQ(edit.text(), "550");
    arrows.SetPosition(950);
    // 950 + 100 would be 1050, so the position stops at the maximum of 1000.
    arrows.ButtonUp->click();
    EXPECT_EQ(arrows.Position(), 1000);
    arrows.SetPosition(-5);
    EXPECT_EQ(edit.text(), "100");
    arrows.ButtonDown->click();
    EXPECT_EQ(arrows.Position(), 100);
    // Only clicks are reported, not SetPosition; the click at the lower limit still reports 100
    // although nothing moved.
    EXPECT_EQ(clicked, (std::vector<int>{550, 1000, 100}));
}

} // namespace
