#pragma once
// Where the fields of a packet filter lie in the protocol's transmission frame: ten coloured
// blocks (Start1-4, Addr1-4, Length1-2) on a byte ruler of two rows. A block dragged into the
// "In use" row at a column is a filter line at that byte position; a start block also carries the
// byte value or range the frame must hold there (double click to enter it).
//
// Threads: main thread only.
#include "KYVFilter.h"

#include <QWidget>

#include <array>
#include <functional>
#include <string>

class QFrame;
class QLabel;
class QPushButton;
class QScrollArea;

class TFrameFilter : public QWidget {
    Q_OBJECT

public:
    static constexpr int BlockCount = 10;
    static constexpr int BlockWidth = 54;
    static constexpr int BlockHeight = 28;
    static constexpr int AvailableRowTop = 0;
    // The block height plus the bevel between the rows.
    static constexpr int UsedRowTop = 36;

    explicit TFrameFilter(QWidget* parent = nullptr);

    // The ruler gets the larger of columns and the minimum length, at most the one-byte positions'
    // 257 columns.
    void SetVisibleLength(int columns);
    int GetVisibleLength() const;
    // Every block back to the available row at the column of its index; captions stay.
    void ResetFields();
    // Places the block of the line's type in the used row at the line's position (an empty line
    // sends it back to the available row); a start block takes the line's value as its caption.
    void SetFieldsFromLines(const TKYVFilterLine& line);
    bool IsFieldUsed(int index) const;
    // Raises the core library's hex error for a start value that is not hex.
    TKYVFilterLine GetFieldLine(int index) const;
    // The larger of 10 and the highest position in use, plus 1.
    int GetMinimumLength() const;

    // The block of that index ("FieldStart1" ... "FieldLength2").
    QLabel* Block(int index) const { return Blocks[static_cast<size_t>(index)]; }
    QWidget* Ruler() const;

    // Called when the user moved a block, changed the ruler or a start value.
    std::function<void()> OnChange;
    // Set when the user changed the ruler's length since the last ResetFields.
    bool LengthChangedByUser = false;

    void Button3Click(QPushButton* button);
    void ProtoFieldClick(QLabel* block);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void CreateBlocks();
    void LayoutRulerNumbers();
    void SetRulerWidth(int width);
    void Button1MouseDown(QLabel* block, const QPoint& position);
    void Button1MouseMove(QLabel* block, const QPoint& position);
    void Button1MouseUp();
    bool IsCellTaken(const QPoint& target) const;
    void Changed();

    QScrollArea* ScrollBox1 = nullptr;
    QWidget* ScrollContent = nullptr;
    QFrame* Panel1 = nullptr;
    QFrame* Bevel1 = nullptr;
    QLabel* LabelOFFSET = nullptr;
    QLabel* LabelLength = nullptr;
    std::array<QLabel*, BlockCount> Blocks{};
    bool Dragging = false;
    QLabel* DraggedBlock = nullptr;
};
