#pragma once
// The server log's memo: the log's lines, one block each, changed only at its two ends. A memo
// scrolled to its end stays there as lines come and go, also while another page hides it and
// after its width changes; one scrolled up keeps the line it shows at its top. Every line is laid
// out (after a change of width once the width has settled), so the scroll bar's range and thumb
// stand for the wrapped text as it shows.
//
// Threads: main thread only.
#include <QPlainTextEdit>
#include <QTimer>

#include <functional>
#include <string>
#include <vector>

class TServerLogMemo : public QPlainTextEdit {
    Q_OBJECT

public:
    explicit TServerLogMemo(QWidget* parent = nullptr);

    // Takes that many lines from the front, all of them when it holds no more.
    void RemoveFirstLines(size_t count);
    // Line breaks inside a line stay inside its block, as the log counts it as one line.
    void AppendLines(const std::vector<std::string>& lines);

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // Whether the last line shows at the bottom (or the memo shows everything).
    bool ShowsEnd() const;
    // Runs a change of the text or the size and shows afterwards what the memo showed before:
    // its end, or the same line at its top. What a hidden memo showed was noted as it hid.
    void KeepingScrollPlace(const std::function<void()>& change);
    void NoteScrollPlace();
    void RestoreScrollPlace();
    // Lays out the blocks from this one on and renews the scroll range from the laid-out text.
    void LayOutFrom(QTextBlock block);

    // The log's lines, one block each; an empty memo still holds one empty block.
    size_t FLineCount = 0;
    // What the user left the memo showing: its end, or the block at its top.
    bool FFollowsEnd = true;
    int FTopBlock = 0;
    QTimer FRewrapTimer;
};
