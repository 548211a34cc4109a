/*
 * Shows a fresh panel before each test, deletes it before the base fixture is torn down, and masks
 * alpha off pixels and colours so they compare equal.
 */
#include "ShownDrawPanel.h"

#include "QtColor.h"

void ShownDrawPanel::SetUp()
{
    UiTest::SetUp();
    panel = std::make_unique<TDrawPanel>();
    panel->resize(800, 600);
    panel->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(panel.get()));
}

void ShownDrawPanel::TearDown()
{
    panel.reset();
    UiTest::TearDown();
}

QRgb ShownDrawPanel::Pixel(int x, int y) const
{
    return panel->BackPlanePicture().pixel(x, y) & 0xFFFFFF;
}

QRgb ShownDrawPanel::Rgb(TColor color)
{
    return ToQColor(color).rgb() & 0xFFFFFF;
}
