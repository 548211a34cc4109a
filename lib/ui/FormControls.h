#pragma once
// Small builders of the controls that the dialogs place, each with its object name, and the
// string grid of the class library as a table widget.
#include <QTableWidget>

#include <initializer_list>

#include <string>
#include <vector>

class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;

QPushButton* NewPushButton(QWidget* parent, const char* objectName, const std::string& caption);
QLabel* NewLabel(QWidget* parent, const char* objectName, const std::string& caption);
QLineEdit* NewLineEdit(QWidget* parent, const char* objectName);
// The row of a dialog's buttons, at the right or centred.
enum class TButtonRow { Right, Centred };
QHBoxLayout* NewButtonRow(std::initializer_list<QWidget*> buttons, TButtonRow placement = TButtonRow::Right);

// A string grid: one header row (drawn as the grid's first row, row 0), no fixed column, whole
// rows selected one at a time, cells not edited in place, rows of the given height.
QTableWidget* NewStringGrid(QWidget* parent, const char* objectName, const std::vector<int>& columnWidths,
                            int rowHeight);
// The cell's text; "" for an empty or missing cell.
std::string GridCell(const QTableWidget* grid, int row, int column);
void SetGridCell(QTableWidget* grid, int row, int column, const std::string& text);
// Writes the texts into the row from column 0 on.
void SetGridRow(QTableWidget* grid, int row, const std::vector<std::string>& cells);
// Writes the header row (row 0): its cells cannot be selected, as fixed cells.
void SetGridHeader(QTableWidget* grid, const std::vector<std::string>& cells);
// Empties every cell of the row.
void ClearGridRow(QTableWidget* grid, int row);
