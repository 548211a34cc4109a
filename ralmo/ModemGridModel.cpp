/*
 * Translates Qt's table calls into calls on the modem view. The view's row numbers run one higher
 * than the model's, so the row count drops one and each cell lookup adds one.
 */
#include "ModemGridModel.h"

#include "FrameModemView.h"
#include "Latin1.h"

TModemGridModel::TModemGridModel(TMModemView& view) : View(view) {}

int TModemGridModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : View.GridRowCount() - 1;
}

int TModemGridModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : View.GridColumnCount();
}

QVariant TModemGridModel::data(const QModelIndex& index, int role) const
{
    // The tooltip gets the same uncut text as the cell, so a name the delegate shortened can still
    // be read whole.
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::ToolTipRole))
        return QVariant();
    return ToQString(View.CellText(index.column(), index.row() + 1));
}

QVariant TModemGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QVariant();
    return ToQString(View.HeaderText(section));
}

void TModemGridModel::Reset()
{
    beginResetModel();
    endResetModel();
}

void TModemGridModel::Repaint()
{
    // An empty grid has no corner cells to name, so only the header is announced.
    if (rowCount() > 0 && columnCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
    emit headerDataChanged(Qt::Horizontal, 0, columnCount() - 1);
}
