#pragma once
// The traffic log page of a network ("CommLog"): the last lines of what the network's
// communication module sent and received, coloured by direction, at most EditLines of them.
//
// The module counts every line it has ever logged; the view keeps that count as of its last look
// and appends exactly the lines logged since, also once the full log drops a line for each new
// one. Main thread only.
#include "Color.h"
#include "FrameNetworkView.h"

#include <cstdint>
#include <string>

class QPlainTextEdit;
class QPushButton;
class QSpinBox;
class TKYVCommModule;

class TMCommNetworkView : public TMNetworkView {
public:
    explicit TMCommNetworkView(QWidget* parent = nullptr);

    // Appends the lines logged since the last look, then trims to EditLines once the box holds
    // more than 1.2 times that; returns at once while hidden or without a network.
    void ViewUpdate() override;
    std::string GetSelectedID() override { return GetSubject(); }
    TMNetworkView* CreateFrame(QWidget* owner) override;
    // Moves to the network, then empties the box and reloads.
    void SetSubject(const std::string& subjectID) override;

    // The box's line count (an empty box holds none).
    int LineCount() const;
    // The colour of a log line by the direction written after its time stamp.
    static TColor LineColor(const std::string& logLine);

    QSpinBox* EditLines;
    QPushButton* ButtonClear;
    QPlainTextEdit* RichEdit1;

private:
    void EditLinesChange();
    void ButtonClearClick();
    // Empties the box and shows the last EditLines - 1 lines of the log.
    void Reload();
    TKYVCommModule* Module() const;
    void AppendLine(const std::string& logLine);
    void TrimTo(int lines);
    void ScrollToEnd();

    // The module's LoggedLineCount when the view last took its lines.
    uint64_t ShownCount = 0;
};
