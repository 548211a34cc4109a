#pragma once
// The table model behind the modem view's grid: the view's rows and switched-on columns, as
// texts. Holds no data of its own; Reset after the view rebuilt its rows or columns, Repaint
// after values changed. Main thread only.
#include <QAbstractTableModel>

class TMModemView;

class TModemGridModel : public QAbstractTableModel {
public:
    explicit TModemGridModel(TMModemView& view);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    void Reset();
    void Repaint();

private:
    TMModemView& View;
};
