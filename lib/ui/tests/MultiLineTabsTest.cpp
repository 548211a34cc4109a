// The tabs of a page control on several rows: how the rows are made at each width, which row
// lies next to the page, and what a click does.
#include "MultiLineTabs.h"
#include "support/UiTestSupport.h"

#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

#include <set>

namespace {

// The window owns the page control, the tabs and the layout through Qt's parent links, so the two
// raw pointers are valid only between SetUp and the reset in TearDown.
class MultiLineTabsTest : public UiTest {
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        window = std::make_unique<QWidget>();
        pages = new QTabWidget(window.get());
        for (const char* caption : {"One", "A rather longer second caption", "Three", "Four", "The fifth page"})
            pages->addTab(new QWidget, caption);
        tabs = new TMultiLineTabs(pages, window.get());
        auto* layout = new QVBoxLayout(window.get());
        layout->setSpacing(0);
        layout->addWidget(tabs);
        layout->addWidget(pages);
        window->show();
    }
    void TearDown() override
    {
        // The widgets go first, because Qt needs the application object, which the base class
        // destroys, to outlive them.
        window.reset();
        UiTest::TearDown();
    }
    void Resize(int width)
    {
        window->resize(width, 300);
        // A resize or a changed row count may only post a layout request; delivering it here lets
        // the caller read the new rectangles without a turn of the event loop.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    }
    // The tops of the rows, one per row.
    std::set<int> RowTops() const
    {
        // Tabs of one row share their top and fall together in the set, so its size is the number
        // of rows.
        std::set<int> tops;
        for (int index = 0; index < pages->count(); ++index)
            tops.insert(tabs->TabRect(index).top());
        return tops;
    }

    std::unique_ptr<QWidget> window;
    QTabWidget* pages = nullptr;
    TMultiLineTabs* tabs = nullptr;
};

TEST_F(MultiLineTabsTest, RowsFollowTheWidthAndTheCurrentPagesRowLiesNextToThePage)
{
    EXPECT_FALSE(pages->tabBar()->isVisible());
    // The sum of the tab widths at the first size is the measure for the cases: with a sum of 600
    // they ask for 800, 400 and 0. A window with a layout does not shrink below the layout's
    // minimum, so 0 gives the narrowest width possible.
    int oneRow = 0;
    for (int index = 0; index < pages->count(); ++index)
        oneRow += tabs->TabRect(index).width();
    const struct {
        const char* name;
        int width;
        bool oneRow;
    } cases[] = {{"wide", oneRow + 200, true}, {"middle", oneRow * 2 / 3, false}, {"narrowest", 0, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Resize(c.width);
        // The first, the long second and the last page: each must bring its own row to the bottom.
        for (int current : {0, 1, 4}) {
            pages->setCurrentIndex(current);
            EXPECT_EQ(tabs->RowCount() == 1, c.oneRow);
            EXPECT_EQ(static_cast<int>(RowTops().size()), tabs->RowCount());
            EXPECT_EQ(tabs->height(), tabs->RowCount() * tabs->TabRect(0).height());
            // QRect::bottom() is top + height - 1, so a tab that touches the lower edge ends at
            // height() - 1, not at height().
            EXPECT_EQ(tabs->TabRect(current).bottom(), tabs->height() - 1) << "page " << current;
            for (int index = 0; index < pages->count(); ++index) {
                const QRect tab = tabs->TabRect(index);
                EXPECT_TRUE(tabs->rect().contains(tab)) << index;
                EXPECT_GE(tab.width(), tabs->fontMetrics().horizontalAdvance(pages->tabText(index))) << index;
                // Several rows each fill the width, as the last tab of every row shows.
                const bool lastOfRow = index + 1 == pages->count() || tabs->TabRect(index + 1).top() != tab.top();
                if (!c.oneRow && lastOfRow) {
                    EXPECT_EQ(tab.right(), tabs->width() - 1) << index;
                }
            }
        }
    }
    // The five pages have the indexes 0 to 4; the neighbours on both sides give a null rectangle.
    EXPECT_TRUE(tabs->TabRect(5).isNull());
    EXPECT_TRUE(tabs->TabRect(-1).isNull());
}

TEST_F(MultiLineTabsTest, AClickShowsThePageOfAnEnabledTab)
{
    Resize(300);
    pages->setTabEnabled(3, false);
    // The cases build on one another: the click on the disabled tab 3 must leave page 2, which the
    // case before it chose.
    const struct {
        int clicked;
        int shown;
    } cases[] = {{2, 2}, {3, 2}, {1, 1}, {4, 4}, {0, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.clicked);
        // The rectangle is asked for anew before each click, since a change of page can move the
        // rows.
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->TabRect(c.clicked).center());
        EXPECT_EQ(pages->currentIndex(), c.shown);
    }
    EXPECT_EQ(tabs->TabAt(QPoint(-1, -1)), -1);
    SaveWidgetPicture(window.get(), "multi-line-tabs");
}

} // namespace
