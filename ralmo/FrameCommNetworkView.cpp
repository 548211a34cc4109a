/*
 * Shows the tail of a network module's TrafficLog in a read-only box and keeps it current without
 * rebuilding it each time. Reload starts over from the log, while ViewUpdate adds just what
 * ShownCount marks as new; both end by storing the module's LoggedLineCount there. Code that
 * empties the box or the log must settle ShownCount too, or the next ViewUpdate repeats or skips
 * lines. While the view is hidden both return before touching anything, so lines logged meanwhile
 * wait for the next call after it is shown.
 */
#include "FrameCommNetworkView.h"

#include "FormControls.h"
#include "KYVCommModule.h"
#include "Latin1.h"
#include "MNetwork.h"
#include "QtColor.h"
#include "SysUtils.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QTextBlock>
#include <QTextCursor>
#include <QVBoxLayout>

#include <algorithm>

TMCommNetworkView::TMCommNetworkView(QWidget* parent) : TMNetworkView(parent)
{
    auto* strip = new QHBoxLayout;
    strip->addWidget(new QLabel("Lines", this));
    EditLines = new QSpinBox(this);
    EditLines->setObjectName("EditLines");
    EditLines->setRange(0, 10000);
    EditLines->setSingleStep(100);
    EditLines->setValue(1000);
    EditLines->setGroupSeparatorShown(false);
    strip->addWidget(EditLines);
    ButtonClear = NewPushButton(this, "ButtonClear", "Clear");
    strip->addWidget(ButtonClear);
    strip->addStretch();
    RichEdit1 = new QPlainTextEdit(this);
    RichEdit1->setObjectName("RichEdit1");
    RichEdit1->setReadOnly(true);
    RichEdit1->setUndoRedoEnabled(false);
    RichEdit1->setLineWrapMode(QPlainTextEdit::NoWrap);
    RichEdit1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(strip);
    layout->addWidget(RichEdit1);
    // Connected after setValue(1000), so the starting value does not run EditLinesChange during
    // construction.
    connect(EditLines, &QSpinBox::valueChanged, this, [this] { EditLinesChange(); });
    connect(ButtonClear, &QPushButton::clicked, this, [this] { ButtonClearClick(); });
}

TMNetworkView* TMCommNetworkView::CreateFrame(QWidget* owner)
{
    return new TMCommNetworkView(owner);
}

TColor TMCommNetworkView::LineColor(const std::string& logLine)
{
    static const std::pair<const char*, TColor> kPrefixes[] = {
        {"OUT:", clBlue}, {"IN:", clGreen}, {"OUTPACKET:", clNavy}, {"INPACKET:", clOlive}};
    const std::string entry = TKYVCommModule::LogLineEntry(logLine);
    // The colon is part of each prefix, so "OUT:" cannot match an entry starting with "OUTPACKET:"
    // and the table's order does not matter.
    for (const auto& [prefix, color] : kPrefixes)
        if (entry.rfind(prefix, 0) == 0)
            return color;
    return clBlack;
}

int TMCommNetworkView::LineCount() const
{
    // A Qt text document keeps one block even without text, so blockCount alone would report 1 for
    // an empty box.
    return RichEdit1->document()->isEmpty() ? 0 : RichEdit1->document()->blockCount();
}

TKYVCommModule* TMCommNetworkView::Module() const
{
    TMNetwork* network = GetNetwork();
    return network == nullptr ? nullptr : network->GetCommModule();
}

void TMCommNetworkView::SetSubject(const std::string& subjectID)
{
    TMNetworkView::SetSubject(subjectID);
    RichEdit1->clear();
    // Zero marks the whole log as new: if Reload returns early because the view is hidden, the
    // next ViewUpdate still fills the box.
    ShownCount = 0;
    Reload();
}

void TMCommNetworkView::AppendLine(const std::string& logLine)
{
    QTextCharFormat format;
    format.setForeground(ToQColor(LineColor(logLine)));
    QTextCursor cursor(RichEdit1->document());
    cursor.movePosition(QTextCursor::End);
    // The first line goes into the block an empty document already has; a new block there would
    // leave a blank line on top.
    if (!RichEdit1->document()->isEmpty())
        cursor.insertBlock();
    cursor.insertText(ToQString(Trim(logLine)), format);
}

void TMCommNetworkView::TrimTo(int lines)
{
    const int excess = LineCount() - lines;
    if (excess <= 0)
        return;
    QTextCursor cursor(RichEdit1->document());
    // With nothing to keep, excess equals the block count and no block has that number, so the
    // selection below would find no end.
    if (lines == 0) {
        RichEdit1->clear();
        return;
    }
    cursor.movePosition(QTextCursor::Start);
    cursor.setPosition(RichEdit1->document()->findBlockByNumber(excess).position(), QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
}

void TMCommNetworkView::ScrollToEnd()
{
    QScrollBar* bar = RichEdit1->verticalScrollBar();
    bar->setValue(bar->maximum());
}

void TMCommNetworkView::Reload()
{
    TKYVCommModule* module = Module();
    if (isHidden() || module == nullptr)
        return;
    RichEdit1->clear();
    const int limit = EditLines->value();
    const TStringList& log = module->TrafficLog;
    // With 5000 lines in the log and a limit of 1000 this starts at index 4001 and shows 999
    // lines; a limit of 0 starts past the end and shows none.
    for (int i = std::max(0, log.Count() - limit + 1); i < log.Count(); ++i)
        AppendLine(log[i]);
    ShownCount = module->LoggedLineCount;
    ScrollToEnd();
}

void TMCommNetworkView::ViewUpdate()
{
    TKYVCommModule* module = Module();
    if (isHidden() || module == nullptr)
        return;
    const int limit = EditLines->value();
    const TStringList& log = module->TrafficLog;
    // A count below the last one is a new module's (the network's connection was replaced).
    const uint64_t fresh = module->LoggedLineCount >= ShownCount ? module->LoggedLineCount - ShownCount
                                                                 : module->LoggedLineCount;
    // The log may have dropped some of the new lines already, so no more are taken than it still
    // holds.
    const int take = static_cast<int>(std::min<uint64_t>(fresh, static_cast<uint64_t>(log.Count())));
    for (int i = log.Count() - take; i < log.Count(); ++i)
        AppendLine(log[i]);
    ShownCount = module->LoggedLineCount;
    if (LineCount() > static_cast<int>(limit * 1.2))
        TrimTo(limit);
    ScrollToEnd();
}

void TMCommNetworkView::EditLinesChange()
{
    Reload();
    ViewUpdate();
}

void TMCommNetworkView::ButtonClearClick()
{
    if (TKYVCommModule* module = Module()) {
        module->TrafficLog.Clear();
        ShownCount = module->LoggedLineCount;
    }
    Reload();
    ViewUpdate();
}
