/*
 * Builds controls with the New... functions and reads their state back through Qt. Controls made
 * with a parent are deleted with it at the end of the test, and the lists made without one are
 * held by a unique_ptr. Selection is checked with tables of cases, in which an index of -1 means
 * that nothing is selected.
 */
#include "FormControls.h"
#include "support/UiTestSupport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <memory>

namespace {

using FormControlsTest = UiTest;

TEST_F(FormControlsTest, BuildersNameTheControlAndKeepLatin1Captions)
{
    QWidget parent;
    // The literal is split because a hex escape takes every hex digit that follows, and 'C' is
    // one: unsplit, it would be read as \xb0C, too large for a char.
    const std::string caption = "Temp \xb0"
                                "C";
    QPushButton* button = NewPushButton(&parent, "Button1", caption);
    QLabel* label = NewLabel(&parent, "Label1", caption);
    QCheckBox* box = NewCheckBox(&parent, "CheckBox1", caption, true);
    QGroupBox* group = NewGroupBox(&parent, "GroupBox1", caption);
    const QString expected = QString::fromLatin1(caption.c_str());
    EXPECT_EQ(button->text(), expected);
    EXPECT_EQ(label->text(), expected);
    EXPECT_EQ(box->text(), expected);
    EXPECT_TRUE(box->isChecked());
    EXPECT_EQ(group->title(), expected);
    // findChild searches by object name, so this proves both the name and the place below parent.
    for (const char* name : {"Button1", "Label1", "CheckBox1", "GroupBox1"})
        EXPECT_NE(parent.findChild<QWidget*>(name), nullptr) << name;
    EXPECT_EQ(NewLineEdit(&parent, "Edit1")->parent(), &parent);
}

TEST_F(FormControlsTest, DropDownListOffersOnlyItsItems)
{
    // Asking for index 0 of an empty list must end at -1, the same as asking for no selection in a
    // list that has an item.
    struct Case {
        const char* name;
        QStringList items;
        int selected;
        int expected;
    } cases[] = {
        {"first by default", {"a", "b"}, 0, 0},
        {"chosen", {"a", "b", "c"}, 2, 2},
        {"none chosen", {"a"}, -1, -1},
        {"empty", {}, 0, -1},
    };
    for (const Case& row : cases) {
        std::unique_ptr<QComboBox> list(NewDropDownList(nullptr, "List", row.items, row.selected));
        EXPECT_FALSE(list->isEditable()) << row.name;
        EXPECT_EQ(list->count(), row.items.size()) << row.name;
        EXPECT_EQ(list->currentIndex(), row.expected) << row.name;
    }
}

TEST_F(FormControlsTest, NamedListSelectsByID)
{
    // The second text of a pair is the ID that the selection goes by: "s1" is found at index 1,
    // while "x" matches nothing and falls back to index 0.
    const std::vector<std::pair<std::string, std::string>> entries = {{"North", "n1"}, {"South", "s1"}};
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, std::string>> entries;
        std::string selectedID;
        int expected;
    } cases[] = {
        {"found", entries, "s1", 1},
        {"unknown ID takes the first", entries, "x", 0},
        {"empty list selects nothing", {}, "s1", -1},
    };
    QComboBox list;
    // An item already in the list must go when it is filled. The same list serves all cases, so
    // each fill also has to remove the entries of the one before.
    list.addItem("old");
    for (const Case& row : cases) {
        FillNamedList(&list, row.entries, row.selectedID);
        EXPECT_EQ(list.count(), static_cast<int>(row.entries.size())) << row.name;
        EXPECT_EQ(list.currentIndex(), row.expected) << row.name;
    }
}

TEST_F(FormControlsTest, CancelOfTheOkCancelRowRejects)
{
    QDialog dialog;
    // Both pointers are passed by reference and set by NewOkCancelRow, so they can be used only
    // after that call.
    QPushButton* ok = nullptr;
    QPushButton* cancel = nullptr;
    auto* layout = new QHBoxLayout(&dialog);
    layout->addLayout(NewOkCancelRow(&dialog, ok, cancel));
    EXPECT_EQ(ok->objectName(), "ButtonOK");
    EXPECT_EQ(ok->text(), "&OK");
    EXPECT_EQ(cancel->objectName(), "ButtonCancel");
    // Shown without exec(), so the test goes on and can click the button itself.
    dialog.show();
    cancel->click();
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    // result() is 0, the value of Rejected, even before a dialog is closed, so it is the hidden
    // window that shows the click ended it.
    EXPECT_FALSE(dialog.isVisible());
}

TEST_F(FormControlsTest, HeaderWidensOnlyColumnsTooNarrowForTheirTitle)
{
    QWidget parent;
    // The first column, 20 wide, cannot hold its title and must grow. The second, at 300, has room
    // for "Short" and must keep its width.
    QTableWidget* grid = NewStringGrid(&parent, "Grid", {20, 300}, 18);
    SetGridHeader(grid, {"A rather long column title", "Short"});
    // Measured with the grid's own font, because the width in pixels depends on the fonts of the
    // system.
    const int titleWidth = grid->fontMetrics().horizontalAdvance("A rather long column title");
    EXPECT_GT(grid->columnWidth(0), titleWidth);
    EXPECT_EQ(grid->columnWidth(1), 300);
    EXPECT_EQ(GridCell(grid, 0, 1), "Short");
    // The titles are ordinary cells of row 0, so they have to be kept from being selected like
    // data.
    EXPECT_FALSE(grid->item(0, 0)->flags() & Qt::ItemIsSelectable);
}

} // namespace
