/*
 * Checks that EnableGroupBox sets the box and its direct children and leaves deeper widgets their
 * own state.
 */
#include "GroupBox.h"
#include "support/UiTestSupport.h"

#include <QCheckBox>
#include <QFrame>
#include <QGroupBox>
#include <QLineEdit>

namespace {

using GroupBoxTest = UiTest;

TEST_F(GroupBoxTest, SetsTheBoxAndItsDirectChildrenOnly)
{
    QGroupBox box;
    auto* edit = new QLineEdit(&box);
    auto* check = new QCheckBox(&box);
    auto* nested = new QFrame(&box);
    auto* nestedEdit = new QLineEdit(nested);
    // Starts disabled, so that enabling the box has something to change.
    check->setEnabled(false);
    nestedEdit->setEnabled(false); // its own state, which the box never touches

    EnableGroupBox(&box, true);
    EXPECT_TRUE(box.isEnabled());
    EXPECT_TRUE(edit->isEnabled());
    EXPECT_TRUE(check->isEnabled());
    EXPECT_TRUE(nested->isEnabled());
    EXPECT_FALSE(nestedEdit->isEnabled());

    nestedEdit->setEnabled(true);
    EnableGroupBox(&box, false);
    EXPECT_FALSE(box.isEnabled());
    for (QWidget* child : std::initializer_list<QWidget*>{edit, check, nested}) {
        // isEnabled() is false for anything inside a disabled box. This attribute is set only by a
        // widget's own setEnabled(false), so it tells which widgets were set themselves.
        EXPECT_TRUE(child->testAttribute(Qt::WA_ForceDisabled)) << child->metaObject()->className();
    }
    EXPECT_FALSE(nestedEdit->testAttribute(Qt::WA_ForceDisabled)); // greyed with its container, not set itself
}

} // namespace
