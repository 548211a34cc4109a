#pragma once
// The one set of builders of the controls that windows and dialogs place, each with its object
// name (a caption is Latin-1 text), the rows of buttons they share, and the string grid of the
// class library as a table widget. Main thread only.
#include <QString>
#include <QStringList>
#include <QTableWidget>

#include <initializer_list>

#include <span>
#include <string>
#include <utility>
#include <vector>

class QCheckBox;
class QComboBox;
class QDialog;
class QGroupBox;
class QHBoxLayout;
class QHeaderView;
class QLabel;
class QLineEdit;
class QPushButton;

// Names an object that has no builder of its own and hands it back.
template <class T>
T* Named(T* object, const char* objectName)
{
    object->setObjectName(QString::fromLatin1(objectName));
    return object;
}

QPushButton* NewPushButton(QWidget* parent, const char* objectName, const std::string& caption);
QLabel* NewLabel(QWidget* parent, const char* objectName, const std::string& caption);
QLineEdit* NewLineEdit(QWidget* parent, const char* objectName);
QCheckBox* NewCheckBox(QWidget* parent, const char* objectName, const std::string& caption, bool checked = false);
QGroupBox* NewGroupBox(QWidget* parent, const char* objectName, const std::string& caption);
// A list that only offers its items (not editable), with the item at selected chosen (-1: none).
QComboBox* NewDropDownList(QWidget* parent, const char* objectName, const QStringList& items = {},
                           int selected = 0);

// The row of a dialog's buttons, at the right or centred.
enum class TButtonRow { Right, Centred };
QHBoxLayout* NewButtonRow(std::initializer_list<QWidget*> buttons, TButtonRow placement = TButtonRow::Right);
// "&OK" (object name ButtonOK) and "&Cancel" (ButtonCancel, which rejects the dialog), at the right.
QHBoxLayout* NewOkCancelRow(QDialog* dialog, QPushButton*& ok, QPushButton*& cancel);
// A grey read-only edit with a "Select..." button beside it, which picks what the edit shows.
QHBoxLayout* NewSelectRow(QLineEdit*& edit, QPushButton*& select);

// Replaces the list's items with the names; selects the entry whose ID is selectedID, else the
// first; nothing when the list stays empty.
void FillNamedList(QComboBox* list, const std::vector<std::pair<std::string, std::string>>& namesAndIDs,
                   const std::string& selectedID);

// Sets the widths of a grid's or list's columns through its header, each at least as wide as its
// title (the view's model or header labels set first).
void SetColumnWidths(QHeaderView* header, std::span<const int> widths);

// A string grid: one header row (drawn as the grid's first row, row 0), no fixed column, whole
// rows selected one at a time, cells not edited in place, rows of the given height.
QTableWidget* NewStringGrid(QWidget* parent, const char* objectName, const std::vector<int>& columnWidths,
                            int rowHeight);
// The cell's text; "" for an empty or missing cell.
std::string GridCell(const QTableWidget* grid, int row, int column);
void SetGridCell(QTableWidget* grid, int row, int column, const std::string& text);
// Writes the texts into the row from column 0 on.
void SetGridRow(QTableWidget* grid, int row, const std::vector<std::string>& cells);
// Writes the header row (row 0): its cells cannot be selected, as fixed cells; a column too
// narrow for its title is widened to show it whole.
void SetGridHeader(QTableWidget* grid, const std::vector<std::string>& cells);
// Empties every cell of the row.
void ClearGridRow(QTableWidget* grid, int row);
