#pragma once
// Draws a list cell's text shortened to the cell by the grids' one rule (FitCellText) with
// extraCut characters more taken off. The text starts 3 pixels right of the cell's left edge and
// 1 pixel below its top. Main thread only.
#include "FittedText.h"

#include <QStyledItemDelegate>

class TFittedTextDelegate : public QStyledItemDelegate {
public:
    TFittedTextDelegate(int extraCut, QObject* parent);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    int ExtraCut;
};
