#include "ServerLogMemo.h"

#include "Latin1.h"

#include <QAbstractTextDocumentLayout>
#include <QResizeEvent>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>

#include <algorithm>

namespace {

constexpr int kRewrapDelayMs = 200;

QString BlockText(const std::string& line)
{
    QString text = ToQString(line);
    text.replace(QStringLiteral("\r\n"), QChar(QChar::LineSeparator));
    text.replace(QChar('\n'), QChar(QChar::LineSeparator));
    text.replace(QChar('\r'), QChar(QChar::LineSeparator));
    return text;
}

} // namespace

TServerLogMemo::TServerLogMemo(QWidget* parent)
    : QPlainTextEdit(parent)
{
    // The memo must hold exactly the log's lines.
    setReadOnly(true);
    // It only shows lines: an undo history would keep every line it ever showed.
    setUndoRedoEnabled(false);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Wrapping thousands of lines anew takes a while: it waits until the width has settled, and
    // until then only the lines in view are laid out.
    FRewrapTimer.setSingleShot(true);
    FRewrapTimer.setInterval(kRewrapDelayMs);
    connect(&FRewrapTimer, &QTimer::timeout, this,
            [this] { KeepingScrollPlace([this] { LayOutFrom(document()->firstBlock()); }); });
}

bool TServerLogMemo::ShowsEnd() const
{
    const QScrollBar* bar = verticalScrollBar();
    return bar->value() >= bar->maximum();
}

void TServerLogMemo::RemoveFirstLines(size_t count)
{
    if (count == 0)
        return;
    KeepingScrollPlace([this, count] {
        if (count >= FLineCount) {
            clear();
            FLineCount = 0;
            FTopBlock = 0;
            return;
        }
        QTextCursor cursor(document());
        cursor.movePosition(QTextCursor::Start);
        cursor.movePosition(QTextCursor::NextBlock, QTextCursor::KeepAnchor, static_cast<int>(count));
        cursor.removeSelectedText();
        FLineCount -= count;
        FTopBlock = std::max(FTopBlock - static_cast<int>(count), 0);
    });
}

// Lines go in through a cursor of their own: the memo's own append would, while the memo is
// hidden, bring its text cursor (at the start) into view when it shows again.
void TServerLogMemo::AppendLines(const std::vector<std::string>& lines)
{
    if (lines.empty())
        return;
    KeepingScrollPlace([this, &lines] {
        const int firstNew = FLineCount == 0 ? 0 : document()->blockCount();
        QTextCursor cursor(document());
        cursor.movePosition(QTextCursor::End);
        cursor.beginEditBlock();
        for (const std::string& line : lines) {
            if (FLineCount > 0)
                cursor.insertBlock();
            cursor.insertText(BlockText(line));
            ++FLineCount;
        }
        cursor.endEditBlock();
        LayOutFrom(document()->findBlockByNumber(firstNew));
    });
}

void TServerLogMemo::showEvent(QShowEvent* event)
{
    QPlainTextEdit::showEvent(event);
    RestoreScrollPlace();
}

void TServerLogMemo::hideEvent(QHideEvent* event)
{
    NoteScrollPlace();
    QPlainTextEdit::hideEvent(event);
}

void TServerLogMemo::resizeEvent(QResizeEvent* event)
{
    KeepingScrollPlace([this, event] { QPlainTextEdit::resizeEvent(event); });
    if (event->oldSize().width() != event->size().width())
        FRewrapTimer.start();
}

void TServerLogMemo::KeepingScrollPlace(const std::function<void()>& change)
{
    if (isVisible())
        NoteScrollPlace();
    change();
    RestoreScrollPlace();
}

void TServerLogMemo::NoteScrollPlace()
{
    FFollowsEnd = ShowsEnd();
    FTopBlock = firstVisibleBlock().blockNumber();
}

void TServerLogMemo::RestoreScrollPlace()
{
    if (!isVisible())
        return;
    QScrollBar* bar = verticalScrollBar();
    if (FFollowsEnd)
        bar->setValue(bar->maximum());
    else
        bar->setValue(document()->findBlockByNumber(FTopBlock).firstLineNumber());
}

// The plain-text layout counts a block that it has not laid out yet as one line; laid out, a
// wrapped line counts as the lines it shows.
void TServerLogMemo::LayOutFrom(QTextBlock block)
{
    QAbstractTextDocumentLayout* layout = document()->documentLayout();
    for (; block.isValid(); block = block.next())
        layout->blockBoundingRect(block);
    emit layout->documentSizeChanged(layout->documentSize());
}
