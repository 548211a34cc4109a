#pragma once
// Draws the cells of the modem view's grid: selection and value colours by the parameter's
// access, bold for values still to be written, the category bar with its plus or minus image,
// the drop-down arrow of parameters with choices, and names cut to fit with "..". Main thread.
#include <QPixmap>
#include <QStyledItemDelegate>

class TMModemView;

class TModemGridDelegate : public QStyledItemDelegate {
public:
    TModemGridDelegate(TMModemView& view, QObject* parent);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // The text cut to fit the width by the grids' one rule (FitCellText).
    static QString FitText(const QString& text, const QFontMetrics& metrics, int width);

    QPixmap ImagePlus;
    QPixmap ImageMinus;
    QPixmap ArrowDownImage;

private:
    TMModemView& View;
};

// The background of a parameter's Value cell in an unselected row.
QColor ValueCellColor(bool readable, bool writable, bool withinAccessLevel);
