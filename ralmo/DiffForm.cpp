/*
 * Compares the modems of one network parameter by parameter and lists the parameters that differ.
 * Each showing runs FillGrid, which fetches the network by its ID again, walks through all known
 * parameter identifiers and lets CompareRow build each candidate row in RowBuffer. Rows without a
 * difference are dropped. FitColumns then spreads the columns over the dialog's width, as it does
 * after every resize.
 */
#include "DiffForm.h"

#include "KYVIdentifiers.h"
#include "Latin1.h"
#include "MModem.h"
#include "MNetwork.h"
#include "MMainWindowHost.h"
#include "MSystem.h"

#include <QHeaderView>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

TDiffForm* DiffForm = nullptr;

TDiffForm::TDiffForm(QWidget* parent) : QDialog(parent), StringGrid1(new QTableWidget(this))
{
    setObjectName("DiffForm");
    setWindowTitle("Differences between modem settings (only differing values are shown)");
    resize(606, 478);
    StringGrid1->setObjectName("StringGrid1");
    StringGrid1->verticalHeader()->hide();
    StringGrid1->horizontalHeader()->setDefaultSectionSize(140);
    StringGrid1->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    StringGrid1->verticalHeader()->setDefaultSectionSize(18);
    StringGrid1->setShowGrid(true);
    StringGrid1->setSelectionMode(QAbstractItemView::ContiguousSelection);
    StringGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(StringGrid1);
}

void TDiffForm::showEvent(QShowEvent* event)
{
    FillGrid();
    QDialog::showEvent(event);
}

void TDiffForm::FillGrid()
{
    // Without a system or a matching network the list stays empty: the grid then shows just the
    // Property column, and no parameter can differ.
    Modems.clear();
    TMSystem* system = GetSystem();
    if (TMNetwork* network = system != nullptr ? system->GetNetworkByID(NetworkID) : nullptr)
        Modems.assign(network->ModemsBegin(), network->ModemsEnd());
    // The header row is the grid's own header; row 0 of the table is the grid's row 1.
    StringGrid1->clear();
    StringGrid1->setColumnCount(static_cast<int>(Modems.size()) + 1);
    QStringList header{"Property"};
    for (TMModem* modem : Modems)
        header << ToQString(modem->GetName());
    StringGrid1->setHorizontalHeaderLabels(header);
    // setItem needs an existing row, so the table is kept one row ahead of the filled ones. Two
    // differing parameters end with a row count of 3, the last row being blank.
    StringGrid1->setRowCount(1);
    int row = 0;
    const int32_t count = TKYVIdentifiers::GetIdCount();
    for (int32_t index = 0; index < count; ++index) {
        const _KyvParameterInfo info = TKYVIdentifiers::IdInfoByIndex(index);
        // CompareRow overwrites RowBuffer even when it returns false, so the buffer is valid only
        // until the next call.
        if (!CompareRow(info.id, info.name))
            continue;
        for (int column = 0; column < static_cast<int>(RowBuffer.size()); ++column)
            StringGrid1->setItem(row, column, new QTableWidgetItem(ToQString(RowBuffer[column])));
        ++row;
        StringGrid1->setRowCount(row + 1);
    }
    FitColumns();
}

// Comparing with the first held value is enough, because values that all equal it also equal each
// other. A missing parameter shows as <null> but never counts as a difference: <null>, 5, 7 sets
// firstHeld to 2 and differs at the 7, while <null>, 5, 5 is dropped.
bool TDiffForm::CompareRow(uint16_t id, const std::string& name)
{
    RowBuffer.assign(1, name);
    std::size_t firstHeld = 0; // the row index of the first modem's value; 0 while none holds one
    bool differs = false;
    for (TMModem* modem : Modems) {
        if (!modem->GetProperties().HasProperty(id)) {
            RowBuffer.push_back("<null>");
            continue;
        }
        RowBuffer.push_back(modem->GetProperty(id)->GetValue());
        if (firstHeld == 0)
            firstHeld = RowBuffer.size() - 1;
        else if (RowBuffer.back() != RowBuffer[firstHeld])
            differs = true;
    }
    return differs;
}

void TDiffForm::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    FitColumns();
}

void TDiffForm::FitColumns()
{
    const int columns = StringGrid1->columnCount();
    // A resize can arrive before the first fill, when the table has no columns; this also keeps
    // the division below from dividing by zero.
    if (columns == 0)
        return;
    const QFontMetrics metrics(StringGrid1->horizontalHeader()->font());
    for (int column = 0; column < columns; ++column) {
        const QTableWidgetItem* header = StringGrid1->horizontalHeaderItem(column);
        const int least = metrics.horizontalAdvance(header != nullptr ? header->text() : QString()) + 10;
        // An equal share of the width, but never less than the header text plus 10 pixels. At a
        // width of 600 with 3 columns each gets 200, unless its name needs more.
        StringGrid1->setColumnWidth(column, std::max(width() / columns, least));
    }
}
