#pragma once
// The table model under the three lists of the monitoring settings view: it holds no copy of the
// settings but asks for each cell when the table draws it, so a poll list of tens of thousands
// of items shows at once. One row per item and one empty row below the last. Main thread only.
#include <QAbstractTableModel>

#include <functional>
#include <string>
#include <vector>

class TMonitoringListModel : public QAbstractTableModel {
public:
    using CellText = std::function<std::string(int item, int column)>;
    using ItemCount = std::function<int()>;

    TMonitoringListModel(std::vector<std::string> titles, ItemCount itemCount, CellText cellText,
                         QObject* parent = nullptr);

    // Takes the settings' current item count; every cell is read again when drawn.
    void Refresh();

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    std::vector<std::string> Titles;
    ItemCount Count;
    CellText Text;
    int Rows = 1;
};
