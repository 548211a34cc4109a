#pragma once
// The tabs of a page control on as many rows as its width needs, every caption whole and no
// scroll arrows. It stands right above the page control and takes the place of the control's
// own one-row tab bar, which it hides. Rows fill the width; the row of the current page is the
// lowest, next to the page. A click on a tab shows its page. Main thread only.
#include <QWidget>

#include <vector>

class QTabWidget;

class TMultiLineTabs : public QWidget {
    Q_OBJECT

public:
    // The tabs are the page control's at every paint and layout; add the pages before placing it.
    TMultiLineTabs(QTabWidget* pages, QWidget* parent);

    int RowCount() const;
    // Where the tab of that page lies in this widget; empty for an index that is no page's.
    QRect TabRect(int index) const;
    // The page whose tab lies at the point, -1 for none.
    int TabAt(const QPoint& point) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    // One tab's size as the style draws a caption.
    QSize TabSize(int index) const;
    int RowHeight() const;
    // The pages' indexes row by row at that width, the top row first.
    std::vector<std::vector<int>> Rows(int width) const;
    // Every tab's rectangle at the current width, by page index.
    std::vector<QRect> Layout() const;

    QTabWidget* FPages;
};
