// The field frame under the offscreen platform: blocks dragged with the mouse, the visible-size
// buttons against the minimum length, start values typed in the input box, and placing lines.
#include "FilterFrame.h"

#include "Exception.h"
#include "ScriptedUserInteraction.h"
#include "UiTestSupport.h"

#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>

namespace {

// Drives a real TFrameFilter with simulated mouse events and checks the lines and ruler length
// that come out. Each test starts from a fresh frame with a visible length of 20 and no block in
// use. Drag and Click act as the user, Line builds stored lines for the opposite direction, and
// Hooks answers the input box in place of a person. The enumerators are block indexes, which also
// serve as the type index inside a line.
enum Block { Start1 = 0, Start2 = 1, Start3 = 2, Addr1 = 4, Addr2 = 5, Length1 = 8 };

class FilterFrame : public UiTest {
protected:
    // The hooks are in place before the frame exists, so no dialog can wait for a real user.
    // OnChange is set after the first length, which therefore is not counted in Changes.
    void SetUp() override
    {
        UiTest::SetUp();
        Hooks = std::make_shared<ScriptedUserInteraction>();
        Scope = std::make_unique<ScopedUserInteraction>(Hooks);
        Frame = std::make_unique<TFrameFilter>();
        Frame->resize(900, 180);
        Frame->SetVisibleLength(20);
        Frame->OnChange = [this] { ++Changes; };
        Frame->show();
        // Mouse events need a window that is really shown, so a test stops here if it never
        // appears.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(Frame.get()));
    }

    void TearDown() override
    {
        // The frame goes first, while the scripted answers it may use are still installed.
        Frame.reset();
        Scope.reset();
        UiTest::TearDown();
    }

    // Presses on the block, moves to the point of the ruler and lets go.
    void Drag(int index, QPoint rulerPoint)
    {
        QLabel* block = Frame->Block(index);
        QTest::mousePress(block, Qt::LeftButton, {}, QPoint(10, 10));
        QTest::mouseMove(block, block->mapFrom(Frame->Ruler(), rulerPoint));
        // Mapped anew and not reused from the move: the point is relative to the block, and the
        // block itself has moved by now.
        QTest::mouseRelease(block, Qt::LeftButton, {}, block->mapFrom(Frame->Ruler(), rulerPoint));
    }

    // The 10 pixels match the point where Drag grips the block, so the block's left edge lands on
    // the column's edge.
    QPoint UsedCell(int column) const { return {column * TFrameFilter::BlockWidth + 10, TFrameFilter::UsedRowTop + 10}; }

    void Click(const char* button) { QTest::mouseClick(Frame->findChild<QPushButton*>(button), Qt::LeftButton); }

    // The second byte holds the type in its low six bits and the value count in the top two.
    // Line(Start3, 2, 1, 0x7E) gives 2 | 1 << 6 = 0x42, so the bytes are 02 42 7E 00.
    TKYVFilterLine Line(int typeIndex, int position, int values, uint8_t value1)
    {
        TKYVFilterLine line;
        line.Bytes = {static_cast<uint8_t>(position), static_cast<uint8_t>(typeIndex | values << 6), value1, 0};
        return line;
    }

    std::shared_ptr<ScriptedUserInteraction> Hooks;
    std::unique_ptr<ScopedUserInteraction> Scope;
    std::unique_ptr<TFrameFilter> Frame;
    int Changes = 0;
};

TEST_F(FilterFrame, DragsBlocksIntoTheUsedRow)
{
    Drag(Addr1, UsedCell(5));
    EXPECT_TRUE(Frame->IsFieldUsed(Addr1));
    EXPECT_EQ(Frame->GetFieldLine(Addr1).GetPosition(), 5);
    EXPECT_EQ(Frame->GetFieldLine(Addr1).GetTypeIndex(), Addr1);
    // Only asks for some report, as one drag may give several.
    EXPECT_GT(Changes, 0);

    // Onto an occupied cell: the block stays where it was.
    Drag(Addr2, UsedCell(5));
    EXPECT_FALSE(Frame->IsFieldUsed(Addr2));
    // The home place: the column of the block's own index in the top row.
    EXPECT_EQ(Frame->Block(Addr2)->pos(), QPoint(Addr2 * TFrameFilter::BlockWidth, 0));

    // Left of the first column: column 0.
    Drag(Length1, QPoint(-40, TFrameFilter::UsedRowTop + 10));
    EXPECT_EQ(Frame->GetFieldLine(Length1).GetPosition(), 0);

    // Back up into the available row: no line.
    Drag(Addr1, QPoint(12 * TFrameFilter::BlockWidth + 5, 5));
    EXPECT_FALSE(Frame->IsFieldUsed(Addr1));
    EXPECT_EQ(Frame->GetFieldLine(Addr1).Bytes, TKYVFilterLine().Bytes);
    SaveWidgetPicture(Frame.get(), "sivlet_filter_frame");
}

TEST_F(FilterFrame, DraggingPastTheRightEdgeWidensTheRuler)
{
    const int x = 22 * TFrameFilter::BlockWidth + 20;
    Drag(Start2, QPoint(x, TFrameFilter::UsedRowTop + 10));
    // The ruler ends exactly at the pointer, and the 20 pixels beyond column 22 do not add to the
    // visible length.
    EXPECT_EQ(Frame->Ruler()->width(), x);
    EXPECT_EQ(Frame->GetVisibleLength(), 22);
    EXPECT_EQ(Frame->GetFieldLine(Start2).GetPosition(), 22);
    // This flag makes a store take the ruler's length even where the filter had a longer one.
    EXPECT_TRUE(Frame->LengthChangedByUser);

    // Positions are one byte: the ruler stops at 257 columns and no block goes past 255.
    Drag(Start3, QPoint(400 * TFrameFilter::BlockWidth, TFrameFilter::UsedRowTop + 10));
    EXPECT_EQ(Frame->GetVisibleLength(), 257);
    EXPECT_EQ(Frame->GetFieldLine(Start3).GetPosition(), 255);
}

TEST_F(FilterFrame, VisibleSizeButtonsStopAtTheMinimumLength)
{
    EXPECT_EQ(Frame->GetMinimumLength(), 11);
    Frame->SetVisibleLength(12);
    Click("Button4"); // -5
    // 12 - 5 would be 7, so the button stops at the minimum of 11.
    EXPECT_EQ(Frame->GetVisibleLength(), 11);
    Click("Button2"); // +5
    EXPECT_EQ(Frame->GetVisibleLength(), 16);
    Click("Button3"); // -1
    EXPECT_EQ(Frame->GetVisibleLength(), 15);
    // A block at position 14 needs columns 0 to 14, which raises the minimum from 11 to 15.
    Frame->SetFieldsFromLines(Line(Addr1, 14, 0, 0));
    EXPECT_EQ(Frame->GetMinimumLength(), 15);
    Click("Button4");
    EXPECT_EQ(Frame->GetVisibleLength(), 15);
    EXPECT_EQ(Frame->findChild<QLabel*>("LabelLength")->text(), "15");
    Frame->SetVisibleLength(1000);
    EXPECT_EQ(Frame->GetVisibleLength(), 257);
}

TEST_F(FilterFrame, StartValuesTypedInTheInputBox)
{
    Drag(Start1, UsedCell(0));
    // Queued before the double-click, because the input box opens and takes its answer within that
    // call.
    Hooks->QueueInput(std::string("3a-4F"));
    QTest::mouseDClick(Frame->Block(Start1), Qt::LeftButton);
    EXPECT_EQ(Frame->Block(Start1)->text(), "Start1:3a-4F");
    // A long caption takes a smaller font rather than being cut by the block's edges.
    const QLabel* block = Frame->Block(Start1);
    EXPECT_LE(QFontMetrics(block->font()).horizontalAdvance(block->text()), block->width());
    const TKYVFilterLine line = Frame->GetFieldLine(Start1);
    EXPECT_EQ(line.GetValueCount(), 2);
    EXPECT_EQ(line.GetValue1(), 0x3A);
    EXPECT_EQ(line.GetValue2(), 0x4F);
    // One call means that no error box followed the input. It is an ASSERT because the next lines
    // index the first entry.
    ASSERT_EQ(Hooks->Calls().size(), 1u);
    EXPECT_EQ(Hooks->Calls()[0].caption, "Enter value");
    EXPECT_EQ(Hooks->Calls()[0].text,
              "Enter character or range to expect in communication frame, in hex format\r\nExamples: 3A, 00-FF");

    // A wrong form is refused and the caption stays; a value that is no hex fails when read.
    Hooks->QueueInput(std::string("3"));
    QTest::mouseDClick(Frame->Block(Start1), Qt::LeftButton);
    EXPECT_EQ(Frame->Block(Start1)->text(), "Start1:3a-4F");
    EXPECT_EQ(Hooks->Texts().back(), "Invalid format");
    // Two characters satisfy the form check, so the text is accepted here and fails only when the
    // line is read.
    Hooks->QueueInput(std::string("zz"));
    QTest::mouseDClick(Frame->Block(Start1), Qt::LeftButton);
    EXPECT_THROW(Frame->GetFieldLine(Start1), Exception);
}

TEST_F(FilterFrame, PlacesLinesAndResetsBlocks)
{
    Frame->SetFieldsFromLines(Line(Addr1, 20, 0, 0));
    // Placing a block leaves room behind it: position 20 widens the ruler to 22, and 255 below
    // gives 257.
    EXPECT_EQ(Frame->GetVisibleLength(), 22);
    Frame->SetFieldsFromLines(Line(Start3, 2, 1, 0x7E));
    EXPECT_EQ(Frame->Block(Start3)->text(), "Start3:7E");
    EXPECT_EQ(Frame->GetFieldLine(Start3).GetPosition(), 2);
    Frame->SetFieldsFromLines(Line(Addr2, 255, 0, 0));
    EXPECT_EQ(Frame->GetVisibleLength(), 257);

    Frame->ResetFields();
    for (int i = 0; i < TFrameFilter::BlockCount; ++i) {
        EXPECT_FALSE(Frame->IsFieldUsed(i));
        EXPECT_EQ(Frame->Block(i)->x(), i * TFrameFilter::BlockWidth);
    }
    // A reset moves the blocks but keeps their captions, so a start value outlives it.
    EXPECT_EQ(Frame->Block(Start3)->text(), "Start3:7E");
}

} // namespace
