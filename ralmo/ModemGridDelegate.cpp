/*
 * Paints one grid cell per call, reading the row, column order and text from the view each time,
 * so nothing about the grid is cached here. The cell is built in layers: background, then fitted
 * text, then the choice arrow or the category's sign and bar. The sign and arrow pixmaps are drawn
 * once, when the delegate is constructed, and reused by each paint.
 */
#include "ModemGridDelegate.h"

#include "FittedText.h"
#include "FrameModemView.h"
#include "Latin1.h"
#include "MProperty.h"

#include <QPainter>

namespace {

const QColor kSelectedBackground(50, 150, 50);
const QColor kCategoryBar(100, 100, 255);
const QColor kCategoryBarEnd(192, 192, 192);

QPixmap SignImage(bool plus)
{
    QPixmap image(16, 16);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setPen(Qt::black);
    painter.drawRect(2, 2, 11, 11);
    painter.drawLine(5, 8, 10, 8);
    if (plus)
        painter.drawLine(8, 5, 8, 10);
    return image;
}

// The triangle sits towards the right of a transparent pixmap. Drawn at the cell's right edge
// minus 31, its right tip at x = 27 lands 4 pixels inside that edge.
QPixmap ArrowImage()
{
    QPixmap image(31, 25);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(60, 60, 60));
    const QPointF triangle[3] = {QPointF(19, 7), QPointF(27, 7), QPointF(23, 12)};
    painter.drawPolygon(triangle, 3);
    return image;
}

// Category rows can carry no property; they count as having nothing to write.
bool SafeSyncNeeded(TMProperty* property) { return property != nullptr && property->IsSyncNeeded(); }

} // namespace

// Readability is tested first, so an unreadable value gets its own colour even when it is
// writable. A writable value above the access level looks the same as a read-only one.
QColor ValueCellColor(bool readable, bool writable, bool withinAccessLevel)
{
    if (!readable)
        return QColor(255, 200, 255);
    if (writable && withinAccessLevel)
        return QColor(200, 255, 200);
    return QColor(255, 255, 200);
}

// The view is kept by reference and must outlive the delegate.
TModemGridDelegate::TModemGridDelegate(TMModemView& view, QObject* parent)
    : QStyledItemDelegate(parent), ImagePlus(SignImage(true)), ImageMinus(SignImage(false)),
      ArrowDownImage(ArrowImage()), View(view)
{
}

QString TModemGridDelegate::FitText(const QString& text, const QFontMetrics& metrics, int width)
{
    return ToQString(FitCellText(ToStdString(text), width, metrics));
}

void TModemGridDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const int gridRow = index.row() + 1;
    const int position = index.column();
    const std::vector<TMPropertyInfo>& rows = View.GetRows();
    // An index beyond the view's current rows draws nothing; the subscript below would otherwise
    // read past the vector's end.
    if (gridRow - 1 >= static_cast<int>(rows.size()))
        return;
    const TMPropertyInfo& row = rows[gridRow - 1];
    // The position is where the column is shown, while gcName and gcValue are logical columns.
    // CellText takes the position, so the two must not be swapped.
    const int column = View.LogicalColumnAt(position);
    const QRect rect = option.rect;

    QFont font = option.font;
    font.setBold((row.CategoryRow && column == gcName) || SafeSyncNeeded(row.Property));
    font.setItalic(row.CategoryRow && column == gcName);
    QColor background = Qt::white;
    QColor textColor = Qt::black;
    // Selection wins over the access colours, and a row without a property stays white even when
    // marked selected.
    if (row.Property != nullptr && row.Selected) {
        background = kSelectedBackground;
        textColor = Qt::white;
    } else if (row.Property != nullptr && column == gcValue) {
        const _KyvParameterInfo info = row.Property->GetDefinition();
        // The identifier's bits from 12 up give the level it needs: 0x2100 >> 12 is 2, so a
        // running level of 2 or more passes.
        background = ValueCellColor(info.readable, info.writable, (row.Identifier >> 12) <= RunningAccessLevel());
    }
    painter->save();
    painter->fillRect(rect, background);
    painter->setFont(font);
    painter->setPen(textColor);
    // Measured with the font just chosen, since bold text is wider and would overrun a width
    // fitted for the plain font.
    const QFontMetrics metrics(font);
    // A category's name stands right of its sign and is fitted to the room left beside it.
    const int indent = row.CategoryRow ? ImageMinus.width() : 0;
    const QString text = FitText(ToQString(View.CellText(position, gridRow)), metrics, rect.width() - indent);
    const int textLeft = rect.left() + 3 + indent;
    // drawText takes the baseline, so adding the ascent puts the top of the text one pixel below
    // the cell's top.
    painter->drawText(QPoint(textLeft, rect.top() + 1 + metrics.ascent()), text);
    if (row.Property != nullptr && column == gcValue && row.Property->GetChoices().Count() > 0)
        painter->drawPixmap(rect.right() - ArrowDownImage.width(), rect.top(), ArrowDownImage);
    if (row.CategoryRow) {
        int barLeft = rect.left();
        if (position == 0) {
            const QPixmap& sign = View.Categories()[row.Category].Expanded ? ImageMinus : ImagePlus;
            painter->drawPixmap(rect.left() + 1, rect.top() + 1, sign);
            barLeft += sign.width() + 1;
        }
        // The bar thins by one pixel per column shown: with rect.bottom() at 24, position 0 fills
        // rows 18 to 20, position 1 fills 19 and 20, position 2 only 20, and later positions
        // nothing.
        const int barTop = rect.bottom() - 6 + position;
        const int barBottom = rect.bottom() - 3;
        if (barTop < barBottom) {
            painter->fillRect(QRect(QPoint(barLeft, barTop), QPoint(rect.right(), barBottom - 1)), kCategoryBar);
            painter->setPen(kCategoryBarEnd);
            painter->drawPoint(rect.right(), barTop);
        }
    }
    painter->restore();
}
