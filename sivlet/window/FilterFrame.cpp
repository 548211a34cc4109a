/*
 * Shows the fields of a frame as draggable blocks on a two-row byte ruler and turns their geometry
 * into filter lines and back. A block's position is the only record of its state: the row tells
 * whether it is in use, x divided by BlockWidth is its byte position. SetFieldsFromLines writes
 * that geometry, GetFieldLine reads it, and mouse events caught by eventFilter change it. Edits by
 * the user reach OnChange through Changed, while ResetFields, SetVisibleLength and
 * SetFieldsFromLines work without reporting. Panel1's width is likewise the only record of the
 * ruler length.
 */
#include "FilterFrame.h"

#include "DebugTrace.h"
#include "FilterPage.h"
#include "FormControls.h"
#include "Latin1.h"
#include "SysUtils.h"
#include "UserInteraction.h"

#include <QFontMetrics>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>

namespace {

struct TBlockKind {
    const char* typeName;
    const char* caption;
    const char* colour;
};

// The order is the block index: SetFieldsFromLines picks a block by the line's GetTypeIndex, so
// the entries must follow that numbering. The type name becomes the tail of the block's object
// name, and the start captions need their six characters and a colon, because ProtoFieldClick cuts
// them there.
constexpr std::array<TBlockKind, TFrameFilter::BlockCount> kBlocks{{
    {"Start1", "Start1:00", "#A6CAF0"}, {"Start2", "Start2:00", "#A6CAF0"}, {"Start3", "Start3:00", "#A6CAF0"},
    {"Start4", "Start4:00", "#A6CAF0"}, {"Addr1", "Addr1", "#00FF00"},      {"Addr2", "Addr2", "#00FF00"},
    {"Addr3", "Addr3", "#00FF00"},      {"Addr4", "Addr4", "#00FF00"},      {"Length1", "Len1", "#C0C0C0"},
    {"Length2", "Len2", "#C0C0C0"},
}};

// Where the ruler starts inside the scrolled area: right of the row labels.
constexpr int kRulerLeft = 70;
constexpr int kRulerTop = 4;
// Reaches the bottom of the used row: 36 + 28 = 64. That puts the numbers at 4 + 64 + 4 = 72 and
// leaves 36 - 28 = 8 for the bevel.
constexpr int kRulerHeight = TFrameFilter::UsedRowTop + TFrameFilter::BlockHeight;
constexpr int kNumbersTop = kRulerTop + kRulerHeight + 4;
constexpr int kBevelHeight = TFrameFilter::UsedRowTop - TFrameFilter::BlockHeight;
constexpr int kBlockFontPixels = 11;
constexpr int kSmallestBlockFontPixels = 7;
constexpr int kBlockTextMargins = 4; // the border on both sides and a pixel of air

QLabel* RowLabel(QWidget* parent, const char* text, int top, bool bold)
{
    auto* label = new QLabel(QString::fromLatin1(text), parent);
    QFont font = label->font();
    font.setBold(bold);
    label->setFont(font);
    label->adjustSize();
    label->move(4, top);
    return label;
}

// The caption in the largest of the block fonts in which it fits the block whole.
void SetBlockCaption(QLabel* block, const QString& caption)
{
    QFont font = block->font();
    // A caption has 54 - 4 = 50 pixels. If it is too wide even at 7 pixels, the loop runs out with
    // that size still set.
    for (int pixels = kBlockFontPixels; pixels >= kSmallestBlockFontPixels; --pixels) {
        font.setPixelSize(pixels);
        if (QFontMetrics(font).horizontalAdvance(caption) <= TFrameFilter::BlockWidth - kBlockTextMargins)
            break;
    }
    block->setFont(font);
    block->setText(caption);
}

// Cuts the leading "Field" that CreateBlocks put there: "FieldStart1" gives "Start1".
std::string BlockTypeName(const QLabel* block) { return ToStdString(block->objectName()).substr(5); }

} // namespace

TFrameFilter::TFrameFilter(QWidget* parent)
    : QWidget(parent)
{
    setObjectName("FrameFilter1");
    ScrollBox1 = new QScrollArea(this);
    ScrollBox1->setObjectName("ScrollBox1");
    ScrollBox1->setWidgetResizable(false);
    ScrollBox1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    ScrollContent = new QWidget;
    RowLabel(ScrollContent, "Available", kRulerTop + 6, false);
    RowLabel(ScrollContent, "In use", kRulerTop + UsedRowTop + 6, true);
    LabelOFFSET = RowLabel(ScrollContent, "Position", kNumbersTop, false);
    LabelOFFSET->setObjectName("LabelOFFSET");
    Panel1 = new QFrame(ScrollContent);
    Panel1->setObjectName("Panel1");
    Panel1->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    Panel1->setGeometry(kRulerLeft, kRulerTop, 20 * BlockWidth, kRulerHeight);
    // Created before the blocks, so that they stack above it. It gets its geometry only in
    // SetRulerWidth.
    Bevel1 = new QFrame(Panel1);
    Bevel1->setObjectName("Bevel1");
    Bevel1->setFrameStyle(QFrame::Panel | QFrame::Raised);
    Bevel1->setEnabled(false);
    ScrollBox1->setWidget(ScrollContent);

    auto* Panel2 = new QWidget(this);
    Panel2->setObjectName("Panel2");
    auto* bottom = new QHBoxLayout(Panel2);
    bottom->setContentsMargins(4, 2, 4, 2);
    QLabel* Label3 = NewLabel(Panel2, "Label3", "Visible size");
    bottom->addWidget(Label3);
    const std::array<std::pair<const char*, const char*>, 4> buttons{
        {{"Button4", "-5"}, {"Button3", "-1"}, {"Button1", "+1"}, {"Button2", "+5"}}};
    // The captions are also the data: Button3Click reads the step from the button's text. The
    // length label is slipped in before the third button, between "-1" and "+1".
    for (size_t i = 0; i < buttons.size(); ++i) {
        if (i == 2) {
            LabelLength = NewLabel(Panel2, "LabelLength", "");
            LabelLength->setMinimumWidth(30);
            LabelLength->setAlignment(Qt::AlignCenter);
            bottom->addWidget(LabelLength);
        }
        auto* button = new QPushButton(QString::fromLatin1(buttons[i].second), Panel2);
        button->setObjectName(QString::fromLatin1(buttons[i].first));
        button->setFixedWidth(36);
        connect(button, &QPushButton::clicked, this, [this, button] { Button3Click(button); });
        bottom->addWidget(button);
    }
    bottom->addStretch();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The vertical bar is switched off, so the height must hold the numbers row and the horizontal
    // bar below it.
    ScrollBox1->setMinimumHeight(kNumbersTop + 24 + ScrollBox1->horizontalScrollBar()->sizeHint().height());
    layout->addWidget(ScrollBox1);
    layout->addWidget(Panel2);

    // Needs Panel1, ScrollContent and LabelOFFSET, which give the start, the parent and the height
    // of the numbers.
    LayoutRulerNumbers();
    CreateBlocks();
}

QWidget* TFrameFilter::Ruler() const { return Panel1; }

void TFrameFilter::CreateBlocks()
{
    for (int i = 0; i < BlockCount; ++i) {
        const TBlockKind& kind = kBlocks[static_cast<size_t>(i)];
        auto* block = new QLabel(Panel1);
        block->setObjectName(QString("Field") + kind.typeName);
        block->setAlignment(Qt::AlignCenter);
        block->setFrameStyle(QFrame::Panel | QFrame::Raised);
        block->setAutoFillBackground(true);
        block->setStyleSheet(QString("QLabel { background-color: %1; border: 1px solid #404040; padding: 0px; }").arg(kind.colour));
        SetBlockCaption(block, QString::fromLatin1(kind.caption));
        block->setGeometry(i * BlockWidth, AvailableRowTop, BlockWidth, BlockHeight);
        // Routes the block's mouse events to eventFilter, since a plain QLabel has no signals for
        // dragging.
        block->installEventFilter(this);
        Blocks[static_cast<size_t>(i)] = block;
    }
}

// The one place that resizes the ruler, so that the bevel and the numbers keep to its width. The
// width is in pixels and need not be a multiple of BlockWidth: a drag passes the cursor's x.
void TFrameFilter::SetRulerWidth(int width)
{
    Panel1->resize(width, kRulerHeight);
    Bevel1->setGeometry(0, BlockHeight, width, kBevelHeight);
    LayoutRulerNumbers();
}

void TFrameFilter::LayoutRulerNumbers()
{
    // The number labels are known by their "Pos" names. The row labels have no object name and
    // LabelOFFSET starts otherwise, so they stay. findChildren returns its own list, which
    // deleting labels does not disturb.
    for (QLabel* label : ScrollContent->findChildren<QLabel*>(Qt::FindDirectChildrenOnly)) {
        if (label->objectName().startsWith("Pos"))
            delete label;
    }
    ScrollBox1->horizontalScrollBar()->setValue(0);
    const int left = Panel1->x();
    const int right = Panel1->x() + Panel1->width();
    int number = 0;
    // A partly visible last column gets a number too: a width of 1100 gives 0 to 20, although
    // GetVisibleLength counts 1100 / 54 = 20 whole columns.
    for (int x = left; x < right; x += BlockWidth) {
        auto* label = new QLabel(QString::number(number++), ScrollContent);
        label->setObjectName(QString("Pos%1").arg(x));
        label->adjustSize();
        label->move(x, LabelOFFSET->y());
        // A child added to a parent that is already visible stays hidden until it is shown.
        label->show();
    }
    ScrollContent->resize(right + 4, kNumbersTop + LabelOFFSET->height() + 4);
}

void TFrameFilter::SetVisibleLength(int columns)
{
    // The upper limit is applied last and so wins. With a block in use at position 14 the minimum
    // is 15, and asking for 5 columns gives 15.
    columns = std::min(std::max(columns, GetMinimumLength()), kMaxVisibleLength);
    SetRulerWidth(columns * BlockWidth);
    LabelLength->setText(QString::number(GetVisibleLength()));
}

int TFrameFilter::GetVisibleLength() const { return Panel1->width() / BlockWidth; }

void TFrameFilter::ResetFields()
{
    for (int i = 0; i < BlockCount; ++i)
        Block(i)->move(i * BlockWidth, AvailableRowTop);
    LengthChangedByUser = false;
}

// Does not clear other blocks, so a caller loading a whole filter has to use ResetFields for the
// types without a line.
void TFrameFilter::SetFieldsFromLines(const TKYVFilterLine& line)
{
    const int index = line.GetTypeIndex();
    if (index >= BlockCount)
        return;
    QLabel* block = Block(index);
    // A line without bytes means the field is not in use. Only the row changes; the block keeps
    // its column and caption.
    if (line.Bytes == TKYVFilterLine().Bytes) {
        block->move(block->x(), AvailableRowTop);
        return;
    }
    // Grows the ruler before the block moves and leaves a free column to its right. Position 25 is
    // the 26th column, so a ruler of 20 becomes 27. The ruler is not shortened here.
    if (GetVisibleLength() < line.GetPosition() + 2)
        SetVisibleLength(line.GetPosition() + 2);
    block->move(line.GetPosition() * BlockWidth, UsedRowTop);
    if (line.GetTypeName() == "start")
        SetBlockCaption(block, ToQString(StartBlockCaption(line)));
}

// Rests on AvailableRowTop being 0: a block stands at y 0 or at UsedRowTop, with nothing between.
bool TFrameFilter::IsFieldUsed(int index) const { return Block(index)->y() > 0; }

TKYVFilterLine TFrameFilter::GetFieldLine(int index) const
{
    const QLabel* block = Block(index);
    return FieldBlockLine(BlockTypeName(block), IsFieldUsed(index), block->x() / BlockWidth, ToStdString(block->text()));
}

int TFrameFilter::GetMinimumLength() const
{
    int highest = 10;
    for (int i = 0; i < BlockCount; ++i) {
        if (IsFieldUsed(i))
            highest = std::max(highest, Block(i)->x() / BlockWidth);
    }
    return highest + 1;
}

void TFrameFilter::Button3Click(QPushButton* button)
{
    // SetVisibleLength limits the result, so "-5" at 12 columns with no block beyond position 10
    // stops at 11.
    SetVisibleLength(GetVisibleLength() + StrToInt(ToStdString(button->text())));
    LengthChangedByUser = true;
    Changed();
}

void TFrameFilter::ProtoFieldClick(QLabel* block)
{
    if (!block->objectName().startsWith("FieldStart"))
        return;
    const std::string caption = ToStdString(block->text());
    // "Start1:" is seven characters, so "Start1:3A" offers "3A". A caption without a value offers
    // an empty text.
    std::string value = caption.size() > 7 ? caption.substr(7) : std::string();
    GetUserInteraction().InputText(
        "Enter value", "Enter character or range to expect in communication frame, in hex format\r\nExamples: 3A, 00-FF", value);
    if (!IsStartValueText(value)) {
        GetUserInteraction().ShowMessage(UserInteraction::MessageKind::Error, "Invalid format");
        return;
    }
    const std::string newCaption = caption.substr(0, 6) + ":" + value;
    // An unchanged value builds the same caption and is not reported as an edit.
    if (newCaption == caption)
        return;
    SetBlockCaption(block, ToQString(newCaption));
    Changed();
}

// Takes the blocks' mouse events away from QLabel by returning true. A double click arrives as
// press, release, double click, release: the first release has already ended the drag when
// ProtoFieldClick opens its input, and the last one finds nothing to end.
bool TFrameFilter::eventFilter(QObject* watched, QEvent* event)
{
    auto* block = qobject_cast<QLabel*>(watched);
    if (!block || block->parent() != Panel1)
        return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        Button1MouseDown(block, static_cast<QMouseEvent*>(event)->position().toPoint());
        return true;
    case QEvent::MouseMove:
        Button1MouseMove(block, static_cast<QMouseEvent*>(event)->position().toPoint());
        return true;
    case QEvent::MouseButtonRelease:
        Button1MouseUp();
        return true;
    case QEvent::MouseButtonDblClick:
        ProtoFieldClick(block);
        return true;
    default:
        return QWidget::eventFilter(watched, event);
    }
}

void TFrameFilter::Button1MouseDown(QLabel* block, const QPoint& position)
{
    DebugPrint("Mouse down X: " + IntToStr(position.x()) + " Y: " + IntToStr(position.y()));
    Dragging = true;
    DraggedBlock = block;
}

void TFrameFilter::Button1MouseMove(QLabel* block, const QPoint& position)
{
    if (!Dragging || !DraggedBlock)
        return;
    // The event position is relative to the block, which itself moves during the drag, so it is
    // mapped to the ruler first.
    const QPoint cursor = block->mapTo(Panel1, position);
    // Dragging past the right edge widens the ruler up to the cursor, within the length limit.
    if (cursor.x() > Panel1->width()) {
        SetRulerWidth(std::min(cursor.x(), kMaxVisibleLength * BlockWidth));
        LabelLength->setText(QString::number(GetVisibleLength()));
        LengthChangedByUser = true;
    }
    const int top = cursor.y() > UsedRowTop ? UsedRowTop : AvailableRowTop;
    // Positions are one byte: no block stands past the last column a position can name.
    const int column = std::min(std::clamp(cursor.x(), 0, Panel1->width()) / BlockWidth, kMaxFramePosition);
    const QPoint target(column * BlockWidth, top);
    // The dragged block counts as well, so moves within its own cell stop here and Changed runs
    // once for each new cell, not for each mouse event.
    if (IsCellTaken(target) || target == DraggedBlock->pos())
        return;
    DraggedBlock->move(target);
    Changed();
}

void TFrameFilter::Button1MouseUp()
{
    Dragging = false;
    DraggedBlock = nullptr;
}

bool TFrameFilter::IsCellTaken(const QPoint& target) const
{
    // Blocks stand on the grid, so testing the cell's top left corner is enough. QRect leaves out
    // the pixel after its last column: a block at x 0 covers 0 to 53 and does not claim the cell
    // at 54.
    return std::any_of(Blocks.begin(), Blocks.end(), [&target](const QLabel* block) {
        return block->isVisible() && block->isEnabled() && block->geometry().contains(target);
    });
}

void TFrameFilter::Changed()
{
    // Calling an empty std::function throws, and the frame may be used without a listener.
    if (OnChange)
        OnChange();
}
