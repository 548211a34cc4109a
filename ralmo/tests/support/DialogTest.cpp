/*
 * Keeps a modal driver alive between the base fixture's SetUp and TearDown, and clicks a radio
 * item near its left edge at half height.
 */
#include "DialogTest.h"

#include "RadioGroup.h"

#include <QRadioButton>

void DialogTest::SetUp()
{
    RalmoTest::SetUp();
    driver = std::make_unique<ModalDriver>();
}

void DialogTest::TearDown()
{
    driver.reset();
    RalmoTest::TearDown();
}

void ClickItem(TRadioGroup* group, int index)
{
    QRadioButton* button = group->Button(index);
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(6, button->height() / 2));
}
