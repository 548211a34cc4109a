/*
 * Exercises a shown TBlockModelView through its methods and simulated clicks, then checks block
 * geometry, colours, the chain of rows, callbacks and painted pixels. The fixture makes a fresh
 * view per test and records block clicks as text. AddRows has to come before MakeChain, which sets
 * references and clicks the referring blocks, since the click is what hangs the next row. Chain
 * turns the result into a string for comparison.
 */
#include "BlockModelView.h"
#include "QtColor.h"
#include "UiTestSupport.h"

#include <QImage>

#include <string>
#include <vector>

namespace {

// GoogleTest builds a new fixture for every test, so neither the view nor the recorded clicks
// carry over. The widget under test is TBlockModelView, with the T.
class BlockModelView : public UiTest {
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        view = std::make_unique<TBlockModelView>(nullptr);
        view->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
        // The view has to pass a row, while the block may be null: when a click takes row C out of
        // the chain, the entry reads "C:-".
        view->OnBlockClick = [this](TModel* row, TModelBlock* block) {
            clicks.push_back(row->strGetName() + ":" + (block ? block->Caption() : std::string("-")));
        };
    }
    void TearDown() override
    {
        // The view goes before the base fixture is torn down, and while clicks, which its callback
        // writes to, still exists.
        view.reset();
        UiTest::TearDown();
    }

    // Rows named by the texts, each with the blocks "<row>1" .. "<row>n".
    void AddRows(const std::vector<std::string>& names, int blocks = 2)
    {
        // AddRows({"A", "B"}) gives A1, A2, B1 and B2, names the other helpers build on. A failed
        // ASSERT leaves this helper alone; the calling test goes on.
        for (const std::string& name : names) {
            ASSERT_TRUE(view->CreateModel(name));
            for (int b = 1; b <= blocks; ++b)
                ASSERT_TRUE(view->CreateBlockToModel(name, name + std::to_string(b)));
        }
    }

    TModelBlock* Block(const std::string& row, const std::string& block) const
    {
        // The row must exist, as its pointer is used at once. A missing block gives null, which
        // the deletion test compares against.
        return view->pGetModelByName(row)->pGetBlock(block);
    }

    void Click(const std::string& row, const std::string& block) { QTest::mouseClick(Block(row, block), Qt::LeftButton); }

    // The chain as a text: row names joined by ",".
    std::string Chain() const
    {
        std::string text;
        for (uint32_t i = 0; i < view->u32GetChainCount(); ++i)
            text += (i ? "," : "") + view->pGetChainModel(i)->strGetName();
        return text;
    }

    // Builds the chain from the first name, hanging each next row under a block referring to it.
    void MakeChain(const std::vector<std::string>& names)
    {
        ASSERT_TRUE(view->SetActiveModel(names.front()));
        for (size_t i = 0; i + 1 < names.size(); ++i) {
            // The reference must be set before the click, because the click acts on it. For A, B,
            // C: A2 refers to B and is clicked, then B2 refers to C and is clicked. Every row but
            // the last therefore needs a second block.
            Block(names[i], names[i] + "2")->vSetReference(names[i + 1]);
            Click(names[i], names[i] + "2");
        }
        // Clicks made while building the chain are dropped, so a test sees just its own.
        clicks.clear();
    }

    // Image pixels match widget coordinates at a device pixel ratio of 1, which the pixel checks
    // count on.
    QImage Picture() { return view->grab().toImage(); }

    std::unique_ptr<TBlockModelView> view;
    std::vector<std::string> clicks;
};

TEST_F(BlockModelView, BlocksStandInALineSharingTheirBorderColumn)
{
    AddRows({"A"}, 3);
    TModel* row = view->pGetModelByName("A");
    EXPECT_FALSE(row->bCreateBlock("A2"));
    EXPECT_EQ(row->u32GetBlockCount(), 3u);

    const int first = Block("A", "A1")->width();
    EXPECT_EQ(first, 50);
    EXPECT_EQ(Block("A", "A1")->x(), 8);
    // Neighbours overlap by one column: 8 + 50 - 1 = 57.
    EXPECT_EQ(Block("A", "A2")->x(), 57);
    const int third = 57 + Block("A", "A2")->width() - 1;
    EXPECT_EQ(Block("A", "A3")->x(), third);
    EXPECT_EQ(Block("A", "A1")->height(), 20);

    ASSERT_TRUE(row->bRemoveBlock("A2"));
    EXPECT_FALSE(row->bRemoveBlock("A2"));
    EXPECT_EQ(Block("A", "A3")->x(), 57) << "the gap closes";

    // A long name widens its block; the next one follows it.
    ASSERT_TRUE(row->bCreateBlock("a rather long block name"));
    TModelBlock* wide = Block("A", "a rather long block name");
    EXPECT_GT(wide->width(), 50);
    ASSERT_TRUE(row->bCreateBlock("tail"));
    EXPECT_EQ(Block("A", "tail")->x(), wide->x() + wide->width() - 1);

    const TRect rect = row->tdGetModelRect();
    EXPECT_EQ(rect, TRect(8, Block("A", "A1")->y(), Block("A", "tail")->x() + Block("A", "tail")->width(),
                          Block("A", "A1")->y() + 20));
    // The row width adds the full block widths and does not take off the shared border columns, so
    // with four blocks it is 3 more than the width of the rectangle above.
    EXPECT_EQ(view->u32GetModelWidth("A"), uint32_t(50 + 50 + wide->width() + Block("A", "tail")->width()));
    EXPECT_EQ(view->u32GetModelWidth("none"), 0u);
}

TEST_F(BlockModelView, ARowWithoutBlocksIsAnEmptyRectangleAtX8)
{
    ASSERT_TRUE(view->CreateModel("empty"));
    ASSERT_TRUE(view->SetActiveModel("empty"));
    const TRect rect = view->pGetModelByName("empty")->tdGetModelRect();
    EXPECT_EQ(rect.Left, 8);
    EXPECT_EQ(rect.Width(), 0);
    EXPECT_EQ(rect.Top, 8);
}

TEST_F(BlockModelView, ReferenceColoursOfABlock)
{
    AddRows({"A"}, 1);
    TModelBlock* block = Block("A", "A1");
    EXPECT_EQ(block->Reference(), "0");
    // The "0" that a new block starts with gives the same yellow as the name of a row.
    const struct {
        const char* reference;
        TColor off;
    } rows[] = {{"B", clYellow}, {"", clGreen}, {"0", clYellow}};
    for (const auto& row : rows) {
        block->vSetReference(row.reference);
        EXPECT_EQ(block->OFFColor(), row.off) << '"' << row.reference << '"';
    }
    // A new reference colour shows only from the next reference.
    view->vSetRefBlockColor(clFuchsia);
    // Changing the reference colour leaves existing blocks as they are; setting a reference
    // applies it, even to a block that already had one.
    EXPECT_EQ(block->OFFColor(), clYellow);
    block->vSetReference("B");
    EXPECT_EQ(block->OFFColor(), clFuchsia);
    view->vSetBlockColor(clNavy);
    EXPECT_EQ(block->OFFColor(), clNavy) << "the block colour shows whatever the reference";
}

TEST_F(BlockModelView, ClickingLightsOneBlockOfTheRow)
{
    AddRows({"A"}, 3);
    ASSERT_TRUE(view->SetActiveModel("A"));
    Click("A", "A1");
    Click("A", "A1");
    EXPECT_TRUE(Block("A", "A1")->bGetLedState()) << "the lit block stays lit";
    Click("A", "A3");
    EXPECT_FALSE(Block("A", "A1")->bGetLedState());
    EXPECT_TRUE(Block("A", "A3")->bGetLedState());
    // The repeated click on A1 is reported again although nothing changes in the row, and
    // SetActiveModel adds no entry of its own.
    EXPECT_EQ(clicks, (std::vector<std::string>{"A:A1", "A:A1", "A:A3"}));
    EXPECT_EQ(view->GetActiveBlock(), Block("A", "A3"));
}

TEST_F(BlockModelView, ChainRules)
{
    // A click first decides by the block's reference. A referenced row above the clicked one
    // removes the clicked row: C1 to B turns A,B,C into A,B. Otherwise the rows below are cut,
    // except the referenced row, which is kept or hung if it exists: A1 to D turns A,B into A,D,
    // and A1 to Z leaves A.
    const struct {
        const char* name;
        std::vector<std::string> chain;
        std::string clickRow;
        std::string clickBlock;
        std::string reference; // of the clicked block; "" leaves it
        std::string expectedChain;
        std::string expectedClick;
    } rows[] = {
        {"no reference cuts below", {"A", "B", "C"}, "A", "A1", "", "A", "A:A1"},
        {"a row not in the chain is hung under", {"A", "B"}, "A", "A1", "D", "A,D", "A:A1"},
        {"a row further down is kept with what is above it", {"A", "B", "C"}, "A", "A1", "B", "A,B", "A:A1"},
        {"a row above takes the clicked row out", {"A", "B", "C"}, "C", "C1", "B", "A,B", "C:-"},
        {"a row already hung stays", {"A", "B", "C"}, "B", "B2", "", "A,B,C", "B:B2"},
        {"a missing row is not hung", {"A", "B"}, "A", "A1", "Z", "A", "A:A1"},
    };
    for (const auto& row : rows) {
        // The rows of the previous case must go first, since CreateModel refuses a name that is
        // already there.
        view->Clear();
        clicks.clear();
        AddRows({"A", "B", "C", "D"});
        MakeChain(row.chain);
        if (!row.reference.empty())
            Block(row.clickRow, row.clickBlock)->vSetReference(row.reference);
        Click(row.clickRow, row.clickBlock);
        EXPECT_EQ(Chain(), row.expectedChain) << row.name;
        EXPECT_EQ(clicks, std::vector<std::string>{row.expectedClick}) << row.name;
        // The clicked row is active even in the case where the click takes it out of the chain.
        EXPECT_EQ(view->GetActiveModel()->strGetName(), row.clickRow) << row.name;
        for (const char* name : {"A", "B", "C", "D"}) {
            // A plain substring search is enough because the row names are distinct single
            // letters.
            const bool inChain = row.expectedChain.find(name) != std::string::npos;
            EXPECT_EQ(Block(name, std::string(name) + "1")->isVisibleTo(view.get()), inChain) << row.name << " " << name;
        }
    }
}

TEST_F(BlockModelView, ChainLayoutAndAutomaticSize)
{
    view->ViewMinWidth = 835;
    view->ViewMinHeight = 89;
    view->vSetAutoSize(true);
    EXPECT_EQ(view->height(), 89);
    EXPECT_EQ(view->width(), 835);
    AddRows({"A", "B", "C"});
    MakeChain({"A", "B", "C"});
    EXPECT_EQ(Chain(), "A,B,C");
    const struct {
        const char* row;
        int y;
    } tops[] = {{"A", 8}, {"B", 58}, {"C", 108}};
    for (const auto& top : tops)
        EXPECT_EQ(Block(top.row, std::string(top.row) + "1")->y(), top.y) << top.row;
    // Tops are 50 apart, a block height of 20 plus a gap of 30. The third row ends at 108 + 20 =
    // 128, and a margin of 8 gives 136.
    EXPECT_EQ(view->height(), 136);
    Click("A", "A2"); // A2 refers to B: C goes
    EXPECT_EQ(Chain(), "A,B");
    // Two rows would need 58 + 20 + 8 = 86, so the minimum height of 89 holds.
    EXPECT_EQ(view->height(), 89);
    EXPECT_EQ(view->tdGetActiveModelsRect(), TRect(8, 8, 107, 78));
    view->vClearActiveModels();
    EXPECT_EQ(view->tdGetActiveModelsRect(), TRect(8, 8, 16, 20));
}

TEST_F(BlockModelView, RowsAndBlocksByName)
{
    AddRows({"A", "B", "C"});
    EXPECT_FALSE(view->CreateModel("B"));
    EXPECT_EQ(view->u32GetModelCount(), 3u);
    EXPECT_EQ(view->u32GetModelIndex("C"), 2u);
    // An unknown name gives 0, which is also the index of the first row, so the index does not
    // tell whether a row exists.
    EXPECT_EQ(view->u32GetModelIndex("none"), 0u);
    // pGetModel looks a row up by the name of one of its blocks, pGetModelByName by the row's own
    // name.
    EXPECT_EQ(view->pGetModel("B2"), view->pGetModelByName("B"));
    EXPECT_EQ(view->pGetModel("none"), nullptr);
    EXPECT_FALSE(view->CreateBlockToModel("none", "x"));
    EXPECT_FALSE(view->CreateBlockToModel("A", "A1"));

    EXPECT_EQ(view->GetActiveBlock(), nullptr);
    EXPECT_FALSE(view->DeleteActiveBlock());
    MakeChain({"A"});
    EXPECT_FALSE(view->SetActiveModel("none"));
    EXPECT_EQ(Chain(), "A") << "an unknown name leaves the chain";

    // Deleting a referring block takes the row hung under it out of the chain.
    MakeChain({"A", "B"});
    EXPECT_TRUE(view->DeleteBlockFromModel("A", "A2"));
    EXPECT_EQ(Chain(), "A");
    // Row B still exists after leaving the chain; its blocks are just hidden.
    EXPECT_FALSE(Block("B", "B1")->isVisibleTo(view.get()));
    EXPECT_FALSE(view->DeleteBlockFromModel("A", "A2"));
    EXPECT_TRUE(view->DeleteBlock("C1"));
    EXPECT_FALSE(view->DeleteBlock("C1"));
}

TEST_F(BlockModelView, DeleteActiveBlockTakesTheActiveRowsBlockOfThatName)
{
    // Two rows with a block of one name: the active row's goes, not the first row's.
    AddRows({"A", "B"});
    ASSERT_TRUE(view->CreateBlockToModel("B", "shared"));
    ASSERT_TRUE(view->CreateBlockToModel("A", "shared"));
    MakeChain({"B"});
    // B was created second, so a search by name from the first row would find A's block; the click
    // makes B's the active one.
    Click("B", "shared");
    ASSERT_TRUE(view->DeleteActiveBlock());
    EXPECT_EQ(Block("B", "shared"), nullptr);
    EXPECT_NE(Block("A", "shared"), nullptr);
    EXPECT_EQ(view->GetActiveBlock(), nullptr);
}

TEST_F(BlockModelView, DeletingRows)
{
    int listChanges = 0;
    view->OnModelListChange = [&listChanges](TBlockModelView*) { ++listChanges; };
    AddRows({"A", "B", "C"});
    EXPECT_EQ(listChanges, 3);
    MakeChain({"A", "B", "C"});
    Click("B", "B1");
    EXPECT_EQ(Chain(), "A,B");
    ASSERT_TRUE(view->DeleteActiveModel());
    EXPECT_EQ(Chain(), "A");
    EXPECT_EQ(view->GetActiveModel(), view->pGetModelByName("A")) << "the last chain row becomes active";
    EXPECT_EQ(view->pGetModelByName("B"), nullptr);
    EXPECT_FALSE(view->DeleteModel("B"));
    EXPECT_EQ(listChanges, 4);
    // Rows A and C are left here, yet clearing both counts as one list change.
    view->Clear();
    EXPECT_EQ(view->u32GetModelCount(), 0u);
    EXPECT_EQ(view->GetActiveModel(), nullptr);
    EXPECT_FALSE(view->DeleteActiveModel());
    EXPECT_EQ(listChanges, 5);
    view->Clear();
    EXPECT_EQ(listChanges, 5) << "clearing an empty view is no change";
}

TEST_F(BlockModelView, FrameAndReferenceLinesArePainted)
{
    view->resize(400, 200);
    AddRows({"A", "B"});
    // The third block makes row B wider than A, so the right line has to slant.
    ASSERT_TRUE(view->CreateBlockToModel("B", "B3"));
    MakeChain({"A"});
    Block("A", "A1")->vSetReference("B");
    Click("A", "A1");
    ASSERT_EQ(Chain(), "A,B");
    const QImage image = Picture();
    SaveWidgetPicture(view.get(), "BlockModelView");
    const auto at = [&image](int x, int y) { return image.pixel(x, y); };

    const TRect a = view->pGetModelByName("A")->tdGetModelRect();
    const TRect b = Block("A", "A1")->tdGetBlockRect();
    const TRect m = view->pGetModelByName("B")->tdGetModelRect();
    ASSERT_EQ(a, TRect(8, 8, 107, 28));
    ASSERT_EQ(m.Top, 58);
    // The active row's frame, 4 pixels out.
    EXPECT_EQ(at(a.Left - 4, a.Top - 4), ToQColor(clRed).rgb());
    // Right and Bottom lie one past the last pixel, so 4 pixels out is Right + 3 = 110 and Bottom
    // + 3 = 31.
    EXPECT_EQ(at(a.Right + 3, a.Bottom + 3), ToQColor(clRed).rgb());
    EXPECT_EQ(at(a.Left - 4, a.Top - 5), ToQColor(clWhite).rgb());
    // The left line runs straight down from the block's left edge to the lower row's.
    EXPECT_EQ(b.Left, m.Left);
    // The loop passes y 31, the frame's bottom edge, so the line has to be painted over the frame.
    for (int y = b.Bottom; y < m.Top; ++y)
        EXPECT_EQ(at(b.Left, y), ToQColor(clBlue).rgb()) << y;
    // The right line starts under the block's last column and ends over the lower row's.
    EXPECT_EQ(at(b.Right - 1, b.Bottom), ToQColor(clBlue).rgb());
    const int midY = (b.Bottom + m.Top) / 2;
    // Linear interpolation along the slanted line. With blocks 50 wide it runs from (57, 28) to
    // column 155 above y 58; midY is 43 and midX is 57 + 98 * 15 / 30 = 106.
    const int midX = (b.Right - 1) + ((m.Right - 1) - (b.Right - 1)) * (midY - b.Bottom) / (m.Top - b.Bottom);
    bool near = false;
    // One column either way is accepted, as line drawing may round differently from this integer
    // division.
    for (int dx = -1; dx <= 1; ++dx)
        near = near || at(midX + dx, midY) == ToQColor(clBlue).rgb();
    EXPECT_TRUE(near) << "midway at " << midX << "," << midY;
    // The plane's black border.
    EXPECT_EQ(at(0, 0), ToQColor(clBlack).rgb());
    EXPECT_EQ(at(399, 199), ToQColor(clBlack).rgb());
}

} // namespace
