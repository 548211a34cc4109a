/*
 * Lays out and paints the tabs of a page control over several rows and turns clicks into page
 * changes. Nothing is cached: painting, hit testing and the size queries measure the captions and
 * break the rows anew from the page control's present state. TabSize feeds Rows, Rows feeds
 * Layout, and Layout gives the rectangles that paintEvent draws and TabAt searches. The page
 * control must outlive this widget, which keeps only a plain pointer to it.
 */
#include "MultiLineTabs.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionTab>
#include <QTabBar>
#include <QTabWidget>

#include <algorithm>

TMultiLineTabs::TMultiLineTabs(QTabWidget* pages, QWidget* parent) : QWidget(parent), FPages(pages)
{
    setObjectName(pages->objectName() + "Tabs");
    pages->tabBar()->hide();
    // The height follows the rows at the width given (a fixed height would cap it at one row).
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    // A page chosen elsewhere (keys, code) may move its row down.
    connect(pages, &QTabWidget::currentChanged, this, qOverload<>(&QWidget::update));
}

// Measures the caption without its mnemonic marker, adds the style's padding and lets the style
// turn that into a full tab, so the size follows the current font and style.
QSize TMultiLineTabs::TabSize(int index) const
{
    QStyleOptionTab option;
    option.initFrom(this);
    option.shape = QTabBar::RoundedNorth;
    option.text = FPages->tabText(index);
    const QSize text = fontMetrics().size(Qt::TextShowMnemonic, option.text);
    const QSize contents(text.width() + style()->pixelMetric(QStyle::PM_TabBarTabHSpace, &option, this),
                         text.height() + style()->pixelMetric(QStyle::PM_TabBarTabVSpace, &option, this));
    return style()->sizeFromContents(QStyle::CT_TabBarTab, &option, contents, this);
}

// The tallest tab sets the height of every row, so rows stack by a fixed step; 0 without pages.
int TMultiLineTabs::RowHeight() const
{
    int height = 0;
    for (int index = 0; index < FPages->count(); ++index)
        height = std::max(height, TabSize(index).height());
    return height;
}

// Fills rows greedily in page order. With tabs 60, 50 and 40 wide and a width of 120, the first
// two use 110, the third would reach 150 and opens a second row. If page 0 is current, the
// rotation then puts row {2} on top and row {0, 1} at the bottom.
std::vector<std::vector<int>> TMultiLineTabs::Rows(int width) const
{
    std::vector<std::vector<int>> rows;
    int used = 0;
    for (int index = 0; index < FPages->count(); ++index) {
        const int tab = TabSize(index).width();
        // A tab wider than the widget ends up alone in its row, since nothing fits behind it.
        if (rows.empty() || used + tab > width) {
            rows.emplace_back();
            used = 0;
        }
        rows.back().push_back(index);
        used += tab;
    }
    // The current page's row moves down next to the page; the rows below it go up in turn.
    const int current = FPages->currentIndex();
    const auto currentRow = std::find_if(rows.begin(), rows.end(), [current](const std::vector<int>& row) {
        return std::find(row.begin(), row.end(), current) != row.end();
    });
    // With no current page nothing matches, and the check keeps currentRow + 1 from stepping past
    // the end.
    if (currentRow != rows.end())
        std::rotate(rows.begin(), currentRow + 1, rows.end());
    return rows;
}

// The result is ordered by page index, not by place on screen, because the rotation in Rows
// separates the two.
std::vector<QRect> TMultiLineTabs::Layout() const
{
    std::vector<QRect> rects(static_cast<size_t>(FPages->count()));
    const std::vector<std::vector<int>> rows = Rows(width());
    const int height = RowHeight();
    int top = 0;
    for (const std::vector<int>& row : rows) {
        int natural = 0;
        for (int index : row)
            natural += TabSize(index).width();
        // Rows of a multi-row control share out the width that is left; a single row keeps it.
        const int spare = rows.size() > 1 ? std::max(0, width() - natural) : 0;
        int left = 0;
        for (size_t position = 0; position < row.size(); ++position) {
            const int count = static_cast<int>(row.size());
            // The first spare % count tabs take one pixel more, so the shares add up exactly: 11
            // spare pixels over 3 tabs give 4, 4 and 3.
            const int share = spare / count + (static_cast<int>(position) < spare % count ? 1 : 0);
            const int tabWidth = TabSize(row[position]).width() + share;
            rects[static_cast<size_t>(row[position])] = QRect(left, top, tabWidth, height);
            left += tabWidth;
        }
        top += height;
    }
    return rects;
}

int TMultiLineTabs::RowCount() const
{
    return static_cast<int>(Rows(width()).size());
}

QRect TMultiLineTabs::TabRect(int index) const
{
    if (index < 0 || index >= FPages->count())
        return QRect();
    return Layout()[static_cast<size_t>(index)];
}

int TMultiLineTabs::TabAt(const QPoint& point) const
{
    const std::vector<QRect> rects = Layout();
    for (size_t index = 0; index < rects.size(); ++index)
        if (rects[index].contains(point))
            return static_cast<int>(index);
    return -1;
}

// Asks for the width that holds all tabs in one row; heightForWidth answers for narrower ones.
QSize TMultiLineTabs::sizeHint() const
{
    int width = 0;
    for (int index = 0; index < FPages->count(); ++index)
        width += TabSize(index).width();
    return QSize(width, RowHeight());
}

QSize TMultiLineTabs::minimumSizeHint() const
{
    int width = 0;
    for (int index = 0; index < FPages->count(); ++index)
        width = std::max(width, TabSize(index).width());
    return QSize(width, RowHeight());
}

// Breaks the rows at the offered width, not the present one, because a layout asks before it
// resizes the widget.
int TMultiLineTabs::heightForWidth(int width) const
{
    return static_cast<int>(Rows(width).size()) * RowHeight();
}

void TMultiLineTabs::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const std::vector<QRect> rects = Layout();
    const int current = FPages->currentIndex();
    const auto draw = [&](int index) {
        QStyleOptionTab option;
        option.initFrom(this);
        option.shape = QTabBar::RoundedNorth;
        option.text = FPages->tabText(index);
        option.rect = rects[static_cast<size_t>(index)];
        // Where the tab stands in its row: the style rounds the ends of a row.
        const bool first = option.rect.left() == 0;
        // QRect's right edge is left + width - 1, so a tab filling a 200 pixel row ends at 199. A
        // single row is not stretched and may end earlier, hence the other two tests. The count is
        // tested before the next rectangle is read, which keeps the index in range.
        const bool last = option.rect.right() == width() - 1 || index + 1 == FPages->count() ||
                          rects[static_cast<size_t>(index + 1)].top() != option.rect.top();
        option.position = first && last ? QStyleOptionTab::OnlyOneTab
                          : first       ? QStyleOptionTab::Beginning
                          : last        ? QStyleOptionTab::End
                                        : QStyleOptionTab::Middle;
        if (!FPages->isTabEnabled(index))
            option.state &= ~QStyle::State_Enabled;
        if (index == current)
            option.state |= QStyle::State_Selected;
        style()->drawControl(QStyle::CE_TabBarTab, &option, &painter, this);
    };
    for (int index = 0; index < FPages->count(); ++index)
        if (index != current)
            draw(index);
    // The current tab last, over its neighbours' edges.
    if (current >= 0)
        draw(current);
}

void TMultiLineTabs::mousePressEvent(QMouseEvent* event)
{
    const int index = TabAt(event->position().toPoint());
    if (event->button() == Qt::LeftButton && index >= 0 && FPages->isTabEnabled(index)) {
        // The page control's currentChanged signal, connected in the constructor, brings the
        // repaint.
        FPages->setCurrentIndex(index);
        return;
    }
    QWidget::mousePressEvent(event);
}

// Font and style decide the tab sizes, so the parent layout has to ask for the size hints again.
void TMultiLineTabs::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        updateGeometry();
    QWidget::changeEvent(event);
}
