#include "FittedTextDelegate.h"

#include "Latin1.h"

#include <QApplication>
#include <QFontMetrics>
#include <QPainter>

std::string FitCellText(const std::string& text, int cellWidth, const QFontMetrics& metrics, int extraCut)
{
    const int room = cellWidth - 5;
    if (text.empty() || metrics.horizontalAdvance(ToQString(text)) <= room)
        return text;
    // Halve the search instead of removing one character at a time: the width grows with the
    // length, so the longest prefix that fits is found in a few measurements.
    size_t low = 0;
    size_t high = text.size();
    while (low < high) {
        const size_t middle = (low + high + 1) / 2;
        if (metrics.horizontalAdvance(ToQString(text.substr(0, middle))) <= room)
            low = middle;
        else
            high = middle - 1;
    }
    const size_t kept = low > static_cast<size_t>(extraCut) ? low - extraCut : 0;
    return text.substr(0, kept) + "..";
}

TFittedTextDelegate::TFittedTextDelegate(int extraCut, QObject* parent) : QStyledItemDelegate(parent), ExtraCut(extraCut)
{
}

void TFittedTextDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QStyleOptionViewItem background = option;
    initStyleOption(&background, index);
    background.text.clear();
    const QWidget* widget = option.widget;
    QStyle* style = widget != nullptr ? widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &background, painter, widget);

    const std::string text = ToStdString(index.data(Qt::DisplayRole).toString());
    const std::string fitted = FitCellText(text, option.rect.width(), option.fontMetrics, ExtraCut);
    painter->save();
    painter->setPen(option.state & QStyle::State_Selected ? option.palette.highlightedText().color()
                                                          : option.palette.text().color());
    const QRect area = option.rect.adjusted(3, 1, 0, 0);
    painter->drawText(area, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, ToQString(fitted));
    painter->restore();
}
