/*
 * Paints a cell in two passes: the widget's style draws the item without its text, so selection
 * and background look native, and then the shortened text is drawn on top. Nothing is stored, so a
 * new column width takes effect at the next paint.
 */
#include "FittedTextDelegate.h"

#include "Latin1.h"

#include <QApplication>
#include <QPainter>

TFittedTextDelegate::TFittedTextDelegate(int extraCut, QObject* parent) : QStyledItemDelegate(parent), ExtraCut(extraCut)
{
}

void TFittedTextDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QStyleOptionViewItem background = option;
    initStyleOption(&background, index);
    // With its text left in, the style would draw it too, under the fitted one.
    background.text.clear();
    const QWidget* widget = option.widget;
    QStyle* style = widget != nullptr ? widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &background, painter, widget);

    const std::string text = ToStdString(index.data(Qt::DisplayRole).toString());
    const std::string fitted = FitCellText(text, option.rect.width(), option.fontMetrics, ExtraCut);
    painter->save();
    // The style no longer colours the text, so the selected state has to be handled here.
    painter->setPen(option.state & QStyle::State_Selected ? option.palette.highlightedText().color()
                                                          : option.palette.text().color());
    const QRect area = option.rect.adjusted(3, 1, 0, 0);
    painter->drawText(area, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, ToQString(fitted));
    painter->restore();
}
