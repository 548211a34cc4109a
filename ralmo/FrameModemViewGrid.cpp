// The modem view's grid: cell activation (sorting, selection, categories, opening the editor)
// and the two in-place editors.
#include "FrameModemView.h"

#include "KYVParameter.h"
#include "Latin1.h"
#include "MProperty.h"
#include "ModemGridModel.h"
#include "StringList.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTableView>

namespace {

// Five digits are enough for the highest address, 65534. The length limit also keeps std::stol in
// IsAddressText from overflowing, and EditorKeyPress uses the same constant to stop typing.
constexpr int kAddressDigits = 5;
constexpr long kLowestAddress = 1;
constexpr long kHighestAddress = 65534;

// The address editor's own rule: decimal digits, a number from 1 to 65534.
bool IsAddressText(const std::string& text, std::string& why)
{
    const bool digits = !text.empty() && text.size() <= kAddressDigits &&
                        text.find_first_not_of("0123456789") == std::string::npos;
    // The digits test has to come first: std::stol throws on an empty or non-numeric text, and the
    // short circuit keeps such a text away from it. "65534" passes, "65535" fails on the range,
    // "123456" already fails on its length.
    if (digits && std::stol(text) >= kLowestAddress && std::stol(text) <= kHighestAddress)
        return true;
    why = "The address must be a number from 1 to 65534";
    return false;
}

} // namespace

bool TMModemView::IsWritableAtAccessLevel(TMProperty* property) const
{
    // The top four bits of the ID are compared with the running access level. An ID of 0x1C12
    // gives 1, so it is writable from level 1 upwards, provided its definition is writable at all.
    return property->GetDefinition().writable && (property->GetKYVID() >> 12) <= RunningAccessLevel();
}

void TMModemView::ActivateCell(int gridPosition, int gridRow)
{
    // An open edit is dropped here, not written; text that should survive has to go through
    // CommitEditor before another cell is activated.
    CloseEditors();
    if (gridRow == 0) {
        // The sort is static and therefore common to all modem views. Activating the sorted
        // column's header flips the direction; another column starts with Ascending false, so its
        // second activation turns it to true.
        TMRowSort& sort = SharedSort();
        const int column = LogicalColumnAt(gridPosition);
        if (column == sort.Column) {
            sort.Ascending = !sort.Ascending;
        } else {
            sort.Column = column;
            sort.Ascending = false;
        }
        MakePropertyList();
        ViewUpdate();
    } else if (gridRow <= static_cast<int>(Rows.size())) {
        TMPropertyInfo& row = Rows[static_cast<size_t>(gridRow - 1)];
        const QModelIndex current = DrawGrid1->currentIndex();
        const bool isCurrent = current.isValid() && current.row() + 1 == gridRow && current.column() == gridPosition;
        // Editing takes a row that is already selected and a value cell that is already current.
        // The first click on a value therefore only selects its row, and the next one opens the
        // editor. This test comes before the selection branch, so modifiers play no part in it,
        // and a value that may not be written simply stays as it is.
        if (row.Property != nullptr && gridPosition == GridPositionOf(gcValue) && row.Selected && isCurrent) {
            if (IsWritableAtAccessLevel(row.Property))
                OpenEditor(gridPosition, gridRow, row.Property);
        } else if (row.Property != nullptr) {
            SelectByShiftState(gridRow);
        } else if (row.CategoryRow && gridPosition == GridPositionOf(gcName)) {
            // The flag lives in the category table, not in the row, so it outlasts the rebuilding
            // of the list. The reference to the row must not be used after MakePropertyList.
            bool& expanded = CategoryTable[static_cast<size_t>(row.Category)].Expanded;
            expanded = !expanded;
            MakePropertyList();
        }
    }
    RefreshGrid();
}

void TMModemView::SelectByShiftState(int gridRow)
{
    // Control toggles one row and leaves the others alone. Only switching a row on moves the
    // anchor, so switching one off keeps the start of a later Shift range.
    if (ShiftState & Qt::ControlModifier) {
        TMPropertyInfo& row = Rows[static_cast<size_t>(gridRow - 1)];
        row.Selected = !row.Selected;
        if (row.Selected)
            AnchorRow = gridRow;
        return;
    }
    for (TMPropertyInfo& row : Rows)
        row.Selected = false;
    if (ShiftState & Qt::ShiftModifier) {
        // The range runs from the anchor in either direction: anchor 5 and a click on row 2 select
        // rows 2 to 5. The anchor stays, so a following Shift click on 7 selects 5 to 7. The
        // limits keep the index valid when no anchor is set yet (0) or the list has become
        // shorter, and category rows inside the range stay unselected.
        const int first = std::max(1, std::min(AnchorRow, gridRow));
        const int last = std::min(static_cast<int>(Rows.size()), std::max(AnchorRow, gridRow));
        for (int index = first; index <= last; ++index)
            Rows[static_cast<size_t>(index - 1)].Selected = Rows[static_cast<size_t>(index - 1)].Property != nullptr;
        return;
    }
    Rows[static_cast<size_t>(gridRow - 1)].Selected = true;
    AnchorRow = gridRow;
}

void TMModemView::OpenEditor(int gridPosition, int gridRow, TMProperty* property)
{
    const QRect cell = DrawGrid1->visualRect(GridModel->index(gridRow - 1, gridPosition));
    const QRect place(cell.left() + 1, cell.top() + 1, cell.width() + 1, cell.height() + 1);
    const QString value = ToQString(property->GetValue());
    FEditedProperty = property;
    const TStringList& choices = property->GetChoices();
    if (choices.Count() > 0) {
        ComboBox1->clear();
        for (int index = 0; index < choices.Count(); ++index)
            ComboBox1->addItem(ToQString(choices[index]));
        // A value that is not among the choices gives -1, which leaves the box without a current
        // entry; ComboBox1Change ignores that index.
        ComboBox1->setCurrentIndex(ComboBox1->findText(value));
        ComboBox1->setGeometry(place);
        ComboBox1->show();
        ComboBox1->raise();
        ComboBox1->setFocus();
        ComboBox1->showPopup();
    } else {
        MaskEdit1->setText(value);
        MaskEdit1->setGeometry(place);
        MaskEdit1->show();
        MaskEdit1->raise();
        MaskEdit1->setFocus();
    }
}

void TMModemView::CloseEditors()
{
    FEditedProperty = nullptr;
    ComboBox1->hide();
    MaskEdit1->hide();
}

bool TMModemView::SetCheckedValue(TMProperty* property, const std::string& text)
{
    std::string why;
    TKYVParameter check;
    check.SetID(property->GetKYVID());
    // An address has its own range rule; other values are checked by a temporary parameter with
    // the property's ID, so the property is untouched until the text has passed.
    const bool taken = property->IsAddress() ? IsAddressText(text, why) : check.IsExactValueText(text, &why);
    if (!taken) {
        DrawGrid1->setToolTip(ToQString(why));
        return false;
    }
    property->SetValue(text);
    return true;
}

void TMModemView::CommitEditor()
{
    if (TMProperty* property = FEditedProperty) {
        // Cleared before the editors are hidden and the focus moves, so that a close-up arriving
        // meanwhile finds no matching edit and cannot commit a second time. A refused text closes
        // the editor as well; the property then keeps its old value.
        FEditedProperty = nullptr;
        // The editor of the property's kind, also when the box was hidden meanwhile.
        const bool choice = property->GetChoices().Count() > 0;
        const QString text = choice ? ComboBox1->currentText() : MaskEdit1->text();
        ComboBox1->hide();
        MaskEdit1->hide();
        SetCheckedValue(property, ToStdString(text));
        DrawGrid1->setFocus();
    }
    RefreshGrid();
}

void TMModemView::ComboBox1Change()
{
    if (FEditedProperty != nullptr && ComboBox1->currentIndex() >= 0)
        SetCheckedValue(FEditedProperty, ToStdString(ComboBox1->currentText()));
}

void TMModemView::ComboBox1CloseUp(TMProperty* edited)
{
    if (edited != nullptr && edited == FEditedProperty && !ComboBox1->view()->isVisible())
        CommitEditor();
}

bool TMModemView::eventFilter(QObject* watched, QEvent* event)
{
    // The scroll area gets its mouse events on the viewport but its keys on the table itself,
    // hence two watched objects for one grid.
    if (watched == DrawGrid1->viewport())
        return GridMouseEvent(event);
    if (watched == DrawGrid1)
        return GridKeyEvent(event);
    if ((watched == MaskEdit1 || watched == ComboBox1) && event->type() == QEvent::KeyPress)
        return EditorKeyPress(event);
    return false;
}

bool TMModemView::GridMouseEvent(QEvent* event)
{
    const auto type = event->type();
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonRelease && type != QEvent::MouseButtonDblClick)
        return false;
    auto* mouse = static_cast<QMouseEvent*>(event);
    if (mouse->button() != Qt::LeftButton)
        return false;
    const QModelIndex cell = DrawGrid1->indexAt(mouse->position().toPoint());
    if (type != QEvent::MouseButtonRelease) {
        // The pressed cell is kept in grid terms, with the row one higher than the model's, as
        // ActivateCell expects. A press outside the cells stores -1 and makes the following
        // release do nothing.
        PressPoint = cell.isValid() ? QPoint(cell.column(), cell.row() + 1) : QPoint(-1, -1);
        ShiftState = mouse->modifiers();
        if (type == QEvent::MouseButtonPress)
            return false;
    }
    // The release ends a click, a double click activates at once; both on the pressed cell.
    if (PressPoint.x() >= 0 && PressPoint.y() >= 0) {
        const QPoint pressed = PressPoint;
        // Forgotten before activation, so the release that follows a double click does not
        // activate the cell again. A double click on the value of an unselected row thus selects
        // it with the first click and opens the editor with the second.
        PressPoint = QPoint(-1, -1);
        // The double click is kept from the table, so the current cell that ActivateCell checks is
        // set here.
        if (type == QEvent::MouseButtonDblClick)
            DrawGrid1->setCurrentIndex(GridModel->index(pressed.y() - 1, pressed.x()));
        ActivateCell(pressed.x(), pressed.y());
    }
    return type == QEvent::MouseButtonDblClick;
}

bool TMModemView::GridKeyEvent(QEvent* event)
{
    const QModelIndex current = DrawGrid1->currentIndex();
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && current.isValid()) {
            ActivateCell(current.column(), current.row() + 1);
            return true;
        }
    } else if (event->type() == QEvent::KeyRelease) {
        if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_F2 && current.isValid()) {
            ActivateCell(current.column(), current.row() + 1);
            return true;
        }
    }
    return false;
}

bool TMModemView::EditorKeyPress(QEvent* event)
{
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() == Qt::Key_Escape) {
        CloseEditors();
        RefreshGrid();
        return true;
    }
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
        CommitEditor();
        return true;
    }
    if (MaskEdit1->isVisible() && FEditedProperty != nullptr && FEditedProperty->IsAddress()) {
        if (key->key() == Qt::Key_Backspace)
            return false;
        const QString text = key->text();
        const bool digit = text.size() == 1 && text[0].isDigit() && text[0].unicode() < 128;
        // With five digits typed, a sixth is taken only when it replaces a selection. The range is
        // not checked while typing: 99999 can be entered and is refused on commit.
        const bool room = MaskEdit1->text().size() < kAddressDigits || MaskEdit1->hasSelectedText();
        if (digit && room)
            return false;
        // Swallows other keys that carry text, and Delete; keys without text, such as the arrows,
        // still reach the editor.
        return !key->text().isEmpty() || key->key() == Qt::Key_Delete;
    }
    return false;
}
