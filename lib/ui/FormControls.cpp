#include "FormControls.h"

#include "Latin1.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

QPushButton* NewPushButton(QWidget* parent, const char* objectName, const std::string& caption)
{
    auto* button = new QPushButton(ToQString(caption), parent);
    button->setObjectName(objectName);
    return button;
}

QLabel* NewLabel(QWidget* parent, const char* objectName, const std::string& caption)
{
    auto* label = new QLabel(ToQString(caption), parent);
    label->setObjectName(objectName);
    return label;
}

QLineEdit* NewLineEdit(QWidget* parent, const char* objectName)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(objectName);
    return edit;
}

QHBoxLayout* NewButtonRow(std::initializer_list<QWidget*> buttons, TButtonRow placement)
{
    auto* row = new QHBoxLayout;
    row->addStretch();
    for (QWidget* button : buttons)
        row->addWidget(button);
    if (placement == TButtonRow::Centred)
        row->addStretch();
    return row;
}

QTableWidget* NewStringGrid(QWidget* parent, const char* objectName, const std::vector<int>& columnWidths,
                            int rowHeight)
{
    auto* grid = new QTableWidget(parent);
    grid->setObjectName(objectName);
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
    const QTableWidgetItem* item = grid->item(row, column);
    return item != nullptr ? ToStdString(item->text()) : std::string();
}

void SetGridCell(QTableWidget* grid, int row, int column, const std::string& text)
{
    if (QTableWidgetItem* item = grid->item(row, column)) {
        item->setText(ToQString(text));
        return;
    }
    grid->setItem(row, column, new QTableWidgetItem(ToQString(text)));
}

void SetGridRow(QTableWidget* grid, int row, const std::vector<std::string>& cells)
{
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
    if (grid->rowCount() < 1)
        grid->setRowCount(1);
    for (int column = 0; column < grid->columnCount(); ++column) {
        auto* item = new QTableWidgetItem(ToQString(column < static_cast<int>(cells.size()) ? cells[column] : ""));
        item->setFlags(Qt::ItemIsEnabled);
        item->setBackground(grid->palette().button());
        grid->setItem(0, column, item);
    }
}
