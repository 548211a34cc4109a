#pragma once
// Draws a list cell's text shortened to the cell: characters go from the end while the text is
// wider than the cell less 5 pixels; when any went, extraCut more go and ".." is appended. The
// text starts 3 pixels right of the cell's left edge and 1 pixel below its top. Main thread only.
#include <QStyledItemDelegate>

#include <string>

class QFontMetrics;

// The shortened text for a cell of that width.
std::string FitCellText(const std::string& text, int cellWidth, const QFontMetrics& metrics, int extraCut);

class TFittedTextDelegate : public QStyledItemDelegate {
public:
    TFittedTextDelegate(int extraCut, QObject* parent);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    int ExtraCut;
};
