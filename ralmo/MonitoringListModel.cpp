/*
 * Serves table cells through the callbacks given at construction. The row count is a snapshot that
 * changes only in Refresh, so Qt sees a steady table between resets, while cell texts are read
 * live. Call Refresh after items are added or removed.
 */
#include "MonitoringListModel.h"

#include "Latin1.h"

TMonitoringListModel::TMonitoringListModel(std::vector<std::string> titles, ItemCount itemCount, CellText cellText,
                                           QObject* parent)
    : QAbstractTableModel(parent), Titles(std::move(titles)), Count(std::move(itemCount)), Text(std::move(cellText))
{
}

void TMonitoringListModel::Refresh()
{
    beginResetModel();
    // Three items give 4 rows, index 3 being the empty one. The count changes inside the reset, as
    // Qt requires.
    Rows = Count() + 1;
    endResetModel();
}

int TMonitoringListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : Rows;
}

int TMonitoringListModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(Titles.size());
}

QVariant TMonitoringListModel::data(const QModelIndex& index, int role) const
{
    if (role != Qt::DisplayRole || !index.isValid())
        return {};
    // The settings may have shrunk since the last refresh: rows past the end show nothing.
    if (index.row() >= Count())
        return QString();
    // The empty last row, whose index equals Count(), never gets here, so the callback sees only
    // existing items.
    return ToQString(Text(index.row(), index.column()));
}

QVariant TMonitoringListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal || section < 0 ||
        section >= static_cast<int>(Titles.size()))
        return {};
    return ToQString(Titles[section]);
}
