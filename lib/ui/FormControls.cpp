/*
 * Builds named widgets and button rows for dialogs, and runs a table widget as a string grid whose
 * row 0 is its header. A widget given a parent belongs to it; one made without a parent gets its
 * owner once the caller installs the returned row in a widget's layout. NewStringGrid sets up
 * columns but no rows, and SetGridHeader then supplies row 0 if it is missing. Row writes and
 * clears go through SetGridCell, which creates a cell's item on first use.
 */
#include "FormControls.h"

#include "Latin1.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <algorithm>

namespace {

// The room a cell's text needs beside it: the item view's margins and the grid line.
constexpr int kCellTextMargins = 10;

} // namespace

QPushButton* NewPushButton(QWidget* parent, const char* objectName, const std::string& caption)
{
    return Named(new QPushButton(ToQString(caption), parent), objectName);
}

QLabel* NewLabel(QWidget* parent, const char* objectName, const std::string& caption)
{
    return Named(new QLabel(ToQString(caption), parent), objectName);
}

QLineEdit* NewLineEdit(QWidget* parent, const char* objectName)
{
    return Named(new QLineEdit(parent), objectName);
}

QCheckBox* NewCheckBox(QWidget* parent, const char* objectName, const std::string& caption, bool checked)
{
    auto* box = Named(new QCheckBox(ToQString(caption), parent), objectName);
    box->setChecked(checked);
    return box;
}

QGroupBox* NewGroupBox(QWidget* parent, const char* objectName, const std::string& caption)
{
    return Named(new QGroupBox(ToQString(caption), parent), objectName);
}

QComboBox* NewDropDownList(QWidget* parent, const char* objectName, const QStringList& items, int selected)
{
    auto* list = Named(new QComboBox(parent), objectName);
    list->setEditable(false);
    list->addItems(items);
    // Comes after the items, because filling an empty list makes its first item current; -1 set
    // earlier would be lost.
    list->setCurrentIndex(selected);
    return list;
}

QHBoxLayout* NewButtonRow(std::initializer_list<QWidget*> buttons, TButtonRow placement)
{
    auto* row = new QHBoxLayout;
    // This stretch takes all the spare width and pushes the buttons right. A second one after them
    // shares it: 100 spare pixels become 50 on each side.
    row->addStretch();
    for (QWidget* button : buttons)
        row->addWidget(button);
    if (placement == TButtonRow::Centred)
        row->addStretch();
    return row;
}

QHBoxLayout* NewOkCancelRow(QDialog* dialog, QPushButton*& ok, QPushButton*& cancel)
{
    ok = NewPushButton(nullptr, "ButtonOK", "&OK");
    cancel = NewPushButton(nullptr, "ButtonCancel", "&Cancel");
    // Only Cancel is connected here; what OK does is left to the caller.
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    return NewButtonRow({ok, cancel});
}

QHBoxLayout* NewSelectRow(QLineEdit*& edit, QPushButton*& select)
{
    edit = new QLineEdit;
    edit->setReadOnly(true);
    edit->setStyleSheet("background: #d4d0c8");
    select = new QPushButton("Select...");
    auto* row = new QHBoxLayout;
    row->addWidget(edit);
    row->addWidget(select);
    return row;
}

void FillNamedList(QComboBox* list, const std::vector<std::pair<std::string, std::string>>& namesAndIDs,
                   const std::string& selectedID)
{
    list->clear();
    int selected = 0;
    for (size_t i = 0; i < namesAndIDs.size(); ++i) {
        list->addItem(ToQString(namesAndIDs[i].first));
        // The loop runs on after a match, so with a repeated ID the last entry wins: IDs a, b, b
        // and selectedID b select index 2.
        if (namesAndIDs[i].second == selectedID)
            selected = static_cast<int>(i);
    }
    list->setCurrentIndex(list->count() > 0 ? selected : -1);
}

void SetColumnWidths(QHeaderView* header, std::span<const int> widths)
{
    for (size_t column = 0; column < widths.size(); ++column) {
        const int index = static_cast<int>(column);
        // The larger of the two wins: a width of 40 with a title that needs 55 gives 55.
        header->resizeSection(index, std::max(widths[column], header->sectionSizeHint(index)));
    }
}

QTableWidget* NewStringGrid(QWidget* parent, const char* objectName, const std::vector<int>& columnWidths,
                            int rowHeight)
{
    auto* grid = Named(new QTableWidget(parent), objectName);
    // The columns must exist before their widths can be set.
    grid->setColumnCount(static_cast<int>(columnWidths.size()));
    for (size_t column = 0; column < columnWidths.size(); ++column)
        grid->setColumnWidth(static_cast<int>(column), columnWidths[column]);
    grid->horizontalHeader()->hide();
    grid->verticalHeader()->hide();
    grid->verticalHeader()->setDefaultSectionSize(rowHeight);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    return grid;
}

std::string GridCell(const QTableWidget* grid, int row, int column)
{
    // A cell that was never written has no item, which reads as empty text.
    const QTableWidgetItem* item = grid->item(row, column);
    return item != nullptr ? ToStdString(item->text()) : std::string();
}

void SetGridCell(QTableWidget* grid, int row, int column, const std::string& text)
{
    if (QTableWidgetItem* item = grid->item(row, column)) {
        // Reusing the item keeps its flags and background, so a header cell stays unselectable
        // when its text changes.
        item->setText(ToQString(text));
        return;
    }
    grid->setItem(row, column, new QTableWidgetItem(ToQString(text)));
}

void SetGridRow(QTableWidget* grid, int row, const std::vector<std::string>& cells)
{
    // Texts past the last column are dropped, and columns past the last text keep what they had:
    // two texts in a three-column grid leave column 2 as it was.
    for (size_t column = 0; column < cells.size() && static_cast<int>(column) < grid->columnCount(); ++column)
        SetGridCell(grid, row, static_cast<int>(column), cells[column]);
}

void ClearGridRow(QTableWidget* grid, int row)
{
    for (int column = 0; column < grid->columnCount(); ++column)
        SetGridCell(grid, row, column, "");
}

void SetGridHeader(QTableWidget* grid, const std::vector<std::string>& cells)
{
    // Grows an empty grid only; rows already present stay.
    if (grid->rowCount() < 1)
        grid->setRowCount(1);
    for (int column = 0; column < grid->columnCount(); ++column) {
        auto* item = new QTableWidgetItem(ToQString(column < static_cast<int>(cells.size()) ? cells[column] : ""));
        // Leaves out the selectable flag, so a click on the header selects nothing. The table owns
        // the new item and deletes the one it replaces.
        item->setFlags(Qt::ItemIsEnabled);
        item->setBackground(grid->palette().button());
        grid->setItem(0, column, item);
        // A title wider than its column's designed width widens the column rather than being cut.
        const int titleWidth = grid->fontMetrics().horizontalAdvance(item->text()) + kCellTextMargins;
        // With a title of 72 pixels the need is 82: a column of 60 grows to 82, one of 90 stays.
        if (grid->columnWidth(column) < titleWidth)
            grid->setColumnWidth(column, titleWidth);
    }
}
