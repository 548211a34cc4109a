// The three pages of the filter editor's window: their controls, filling them from the current
// filter, set and file, and storing them back.
#include "FilterFrame.h"
#include "FilterPage.h"
#include "FormMain.h"

#include "Exception.h"
#include "FormControls.h"
#include "Latin1.h"
#include "SysUtils.h"
#include "TiraxBase.h"

#include <QButtonGroup>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QVBoxLayout>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>

namespace {

// Moves values between the model and the controls in both directions and notices edits differently
// for each page. Filter page changes end in GenericFilterFormChange, which sets FModified, while
// the Set and File pages are compared with the model when asked. The Fill methods hold Updating
// true while they write, so that their own writes do not count as filter edits. StorePages goes
// the other way: the filter is read first and may raise, then the set is written, then the file,
// with a rename if its name changed. The page builders must run before all this, since the other
// methods use the controls unchecked.
const char* const kActionCaptions[] = {"RX", "TX", "FastRX", "FastTX", "SendTo", "Continue"};
// A caption's index is the number StoreSetPage writes into the model, so the order here and in
// kEntryCaptions must stay: "ASCII Hex" stores 1, "Text" stores 2.
const char* const kFormatCaptions[] = {"Byte(s)", "ASCII Hex"};
const char* const kEntryCaptions[] = {"Decimal", "Hexadecimal", "Text"};

QLabel* HelpLabel(const char* text)
{
    auto* label = new QLabel(QString::fromLatin1(text));
    label->setWordWrap(true);
    return label;
}

// A null colour sets no style sheet, so the label keeps the text colour of its surroundings.
QLabel* BoldLabel(const char* name, const char* text, const char* colour)
{
    QLabel* label = NewLabel(nullptr, name, text);
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    if (colour)
        label->setStyleSheet(QString("color: %1;").arg(colour));
    return label;
}

// Stores and comparisons both read edits through this one conversion, so a text just stored
// compares equal to the model.
std::string EditText(const QLineEdit* edit) { return ToStdString(edit->text()); }

// QLineEdit emits textChanged for a new text set by code too, so a caller that fills the Filter
// page needs Updating set.
void SetEditText(QLineEdit* edit, const std::string& text) { edit->setText(ToQString(text)); }

// The checked button's index; the first when none is checked.
template <size_t N>
int CheckedIndex(const std::array<QRadioButton*, N>& buttons)
{
    for (size_t i = 0; i < N; ++i) {
        if (buttons[i]->isChecked())
            return static_cast<int>(i);
    }
    return 0;
}

// Gives an index that has a button: 2 stays 2, while a value such as 7 becomes 0. FillSetPage
// indexes RadioGroupEntry with the result, so it must stay within 0 to 2.
int ShownEntry(uint8_t displayFormat) { return displayFormat == 1 || displayFormat == 2 ? displayFormat : 0; }

} // namespace

// The label becomes only the accessible name; the caller adds the visible label to its own layout.
// The edit has no parent until a layout takes it in.
QLineEdit* TMainForm::LabeledEdit(const char* name, const char* label, const char* text)
{
    auto* edit = new QLineEdit(QString::fromLatin1(text));
    edit->setObjectName(QString::fromLatin1(name));
    edit->setAccessibleName(QString::fromLatin1(label));
    return edit;
}

QWidget* TMainForm::CreateFilterPage()
{
    auto* page = new QWidget;
    page->setObjectName("TabSheetFilter");
    auto* pageLayout = new QVBoxLayout(page);
    pageLayout->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(page);
    scroll->setWidgetResizable(true);
    pageLayout->addWidget(scroll);
    auto* content = new QWidget;
    auto* layout = new QVBoxLayout(content);
    LabelFilterCaption = BoldLabel("LabelFilterCaption", "", nullptr);
    QFont font = LabelFilterCaption->font();
    font.setPointSize(font.pointSize() + 4);
    LabelFilterCaption->setFont(font);
    layout->addWidget(LabelFilterCaption);

    auto* positions = new QGroupBox("Position of fields in protocol's transmission  frame");
    auto* positionsLayout = new QVBoxLayout(positions);
    positionsLayout->addWidget(HelpLabel(
        "Use AddrN blocks to read a packet's destination address from the protocl frame. Addr1 is the least "
        "significant byte of the address. StartN blocks may be used to define a packet's start bytes. Double-click "
        "on a StartN block to enter the byte's required value. LenN blocks will read the packet's length."));
    FrameFilter1 = new TFrameFilter(positions);
    // The frame reports through a callback, not a signal, and it joins the same path as the edits,
    // so a dragged block marks the filter as modified.
    FrameFilter1->OnChange = [this] { GenericFilterFormChange(); };
    positionsLayout->addWidget(FrameFilter1);
    layout->addWidget(positions);
    layout->addWidget(CreateFilterHeaderGroup());

    auto* note = new QGroupBox("NOTE");
    auto* noteLayout = new QVBoxLayout(note);
    noteLayout->addWidget(HelpLabel("The effects of these settings depend on the capabilities of the modem in question. "
                                    "Always check your modem's user manual and/or TIRAX technical support if you have "
                                    "any questions."));
    layout->addWidget(note);
    layout->addWidget(CreateFilterActionsGroup());
    layout->addStretch();
    // Comes after the layout is installed, as QScrollArea requires for the content to show; the
    // scroll area then owns the content.
    scroll->setWidget(content);
    return page;
}

QWidget* TMainForm::CreateFilterHeaderGroup()
{
    auto* group = new QGroupBox("Filter Header");
    auto* grid = new QGridLayout(group);
    LabeledEditID = LabeledEdit("LabeledEditID", "Filter ID", "0");
    LabeledEditName = LabeledEdit("LabeledEditName", "Filter Name", "");
    LabeledEditMaxLen = LabeledEdit("LabeledEditMaxLen", "Max Length", "0");
    LabeledEditLengthOffset = LabeledEdit("LabeledEditLengthOffset", "Length Offset (-16...16)", "0");
    LabeledEditEndCharCount = LabeledEdit("LabeledEditEndCharCount", "Endchar count", "0");
    LabeledEditEndchars = LabeledEdit("LabeledEditEndchars", "Endchars (String HEX)", "\\00\\00\\00\\00");
    LabeledEditDiscardFromStart = LabeledEdit("LabeledEditDiscardFromStart", "Discard from start (0-255)", "0");
    LabeledEditExtension = LabeledEdit("LabeledEditExtension", "Filter Extension Reserved Bytes 1-9 (String HEX)",
                                       "\\00\\00\\00\\00\\00\\00\\00\\00\\00");
    LabeledEditExtension->setMinimumWidth(260);
    UpDown1 = new QSpinBox;
    UpDown1->setObjectName("UpDown1");
    // The same bounds are tested in LabeledEditEndCharCountChange, so a typed count that passes
    // there is never clamped by the spin box.
    UpDown1->setRange(0, TKYVFilter::EndCharCount);
    UpDown1->setFixedWidth(40);
    // The grid has one cell for each row's editor, so the count edit and its spin box share a box
    // that takes the place of a single edit.
    auto* countBox = new QWidget;
    auto* countLayout = new QHBoxLayout(countBox);
    countLayout->setContentsMargins(0, 0, 0, 0);
    countLayout->addWidget(LabeledEditEndCharCount);
    countLayout->addWidget(UpDown1);

    struct TRow {
        QWidget* edit;
        const char* label;
        const char* help;
    };
    // Holds the pointers by value, so the edits and countBox must exist before this table is made.
    // Its order is the order on the screen.
    const TRow rows[] = {
        {LabeledEditID, "Filter ID", "Filter ID - Numeric identifier of filter, freely selectable"},
        {LabeledEditName, "Filter Name", "Filter Name - Name of the filter (will not appear in KYV Setup, use Protocol Name instead)"},
        {LabeledEditMaxLen, "Max Length", "Max Length - Absolute maximum length of packet"},
        {LabeledEditLengthOffset, "Length Offset (-16...16)",
         "Length Offset - If packet length is read from the frame, this modifier is added to it to calculate the actual length"},
        {countBox, "Endchar count", "Endchar count - number of bytes to use from 'Endchars'"},
        {LabeledEditEndchars, "Endchars (String HEX)", "Endchars - Packet end characters (optional)"},
        {LabeledEditDiscardFromStart, "Discard from start (0-255)",
         "Discard from start - Number of bytes to discard, counting from the beginning of the packet"},
        {LabeledEditExtension, "Filter Extension Reserved Bytes 1-9 (String HEX)",
         "Filter Extension Reserved Bytes - Leave as \\00 unless sure"},
    };
    int row = 0;
    for (const TRow& each : rows) {
        grid->addWidget(new QLabel(QString::fromLatin1(each.label)), row, 0);
        grid->addWidget(each.edit, row, 1);
        grid->addWidget(HelpLabel(each.help), row, 2);
        ++row;
        // The heading for the length settings goes in after the name: ID takes row 0, Name row 1,
        // the heading row 2 across two columns with its help in the third, and Max Length follows
        // in row 3.
        if (each.edit == LabeledEditName) {
            auto* underlined = HelpLabel("Packet length settings: Any or none may be defined");
            QFont font = underlined->font();
            font.setUnderline(true);
            underlined->setFont(font);
            grid->addWidget(underlined, row, 0, 1, 2);
            grid->addWidget(HelpLabel("(Default: Packet ends when a pause is detected in the serial port)"), row++, 2);
        }
    }
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(2, 2);
    // LabeledEditEndCharCount is left out because its own handler below ends in
    // GenericFilterFormChange; connecting it here too would run that twice.
    for (QLineEdit* edit : {LabeledEditName, LabeledEditID, LabeledEditLengthOffset, LabeledEditMaxLen, LabeledEditEndchars,
                            LabeledEditDiscardFromStart, LabeledEditExtension})
        connect(edit, &QLineEdit::textChanged, this, [this] { GenericFilterFormChange(); });
    connect(LabeledEditEndCharCount, &QLineEdit::textChanged, this, [this] { LabeledEditEndCharCountChange(); });
    // A step of the spin box goes through the edit: setText emits textChanged, and
    // LabeledEditEndCharCountChange then renews the end characters and marks the edit. Nothing is
    // written when the text already shows the number.
    connect(UpDown1, &QSpinBox::valueChanged, this, [this](int value) {
        if (LabeledEditEndCharCount->text() != QString::number(value))
            LabeledEditEndCharCount->setText(QString::number(value));
    });
    return group;
}

QWidget* TMainForm::CreateFilterActionsGroup()
{
    auto* group = new QGroupBox("Filter Actions");
    auto* grid = new QGridLayout(group);
    CheckListBoxFlags = new QListWidget;
    CheckListBoxFlags->setObjectName("CheckListBoxFlags");
    // Two columns of three.
    CheckListBoxFlags->setFlow(QListView::TopToBottom);
    CheckListBoxFlags->setWrapping(true);
    CheckListBoxFlags->setGridSize(QSize(100, 22));
    // The height is 3 * 22 + 14 = 80 pixels: three rows take 66 and a fourth would need 88, so the
    // list wraps after three. The width of 212 has room for two columns of 100.
    CheckListBoxFlags->setFixedSize(212, 3 * 22 + 14);
    CheckListBoxFlags->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // A row's index is also its index in TFilterPageTexts::Actions, which filling and reading rely
    // on. A caption moved here alone would tick the wrong action.
    for (const char* caption : kActionCaptions) {
        auto* item = new QListWidgetItem(QString::fromLatin1(caption), CheckListBoxFlags);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
    // Connected after the items are made, since setting their flags and check state emits
    // itemChanged and would mark the filter as modified while the window is still being built.
    connect(CheckListBoxFlags, &QListWidget::itemChanged, this, [this] { GenericFilterFormChange(); });
    LabeledEditSendTo = LabeledEdit("LabeledEditSendTo", "Send to address", "0");
    LabeledEditDiscard = LabeledEdit("LabeledEditDiscard", "Discard N/100", "0");
    for (QLineEdit* edit : {LabeledEditSendTo, LabeledEditDiscard})
        connect(edit, &QLineEdit::textChanged, this, [this] { GenericFilterFormChange(); });
    grid->addWidget(CheckListBoxFlags, 0, 0, 2, 2);
    grid->addWidget(new QLabel("Send to address"), 2, 0);
    grid->addWidget(LabeledEditSendTo, 2, 1);
    grid->addWidget(new QLabel("Discard N/100"), 3, 0);
    grid->addWidget(LabeledEditDiscard, 3, 1);
    auto* help = new QVBoxLayout;
    for (const char* text : {"TX - Allow sending of serial port data that matches filter (most common selection)", "RX - Reserved",
                             "Fast TX - Don't wait for Endchars or pause before sending", "Fast RX - Reserved",
                             "Continue - Reserved", "SendTo - Packet is sent to the terminal address given in \"Send to address\"",
                             "Discard - Every N out of 100 packets matching the filter are discarded. "})
        help->addWidget(HelpLabel(text));
    grid->addLayout(help, 0, 2, 4, 1);
    grid->setColumnStretch(2, 1);
    return group;
}

QWidget* TMainForm::CreateSetPage()
{
    auto* page = new QWidget;
    page->setObjectName("TabSheetSet");
    auto* layout = new QVBoxLayout(page);
    auto* general = new QGroupBox("Protocol general settings");
    auto* form = new QFormLayout(general);
    EditSetName = LabeledEdit("EditSetName", "Protocol Name (Visible in TIRAX KYV Setup)", "");
    form->addRow("Protocol Name (Visible in TIRAX KYV Setup)", EditSetName);
    LabelSetFilterCount = NewLabel(nullptr, "LabelSetFilterCount", "NN");
    form->addRow("Filter count:", LabelSetFilterCount);
    LabelAddressLength = NewLabel(nullptr, "LabelAddressLength", "NN");
    form->addRow("AddressLength:", LabelAddressLength);
    LabelAddressWarning = BoldLabel(
        "LabelAddressWarning", "WARNING: The filters in this protocol have different address lengths! This may be OK in some cases",
        "red");
    LabelSetTooManyFiltersWarning =
        BoldLabel("LabelSetTooManyFiltersWarning", "WARNING: 'MORVASTEN Q7R KYV' CAN ONLY STORE 5 PACKET FILTERS", "red");
    // The warnings start hidden and FillSetPage decides on each of them for the set shown. Each
    // takes a full row of the form.
    for (QLabel* warning : {LabelAddressWarning, LabelSetTooManyFiltersWarning}) {
        warning->setWordWrap(true);
        warning->hide();
        form->addRow(warning);
    }
    layout->addWidget(general);

    auto* numeric = new QGroupBox("Protocol numeric representation");
    auto* numericLayout = new QHBoxLayout(numeric);
    // Fills the member array it is given by reference, so buttons[i], its id in the button group
    // and captions[i] agree. The captions need at least as many entries as the array has buttons.
    const auto radioGroup = [this, numericLayout](const char* name, const char* title, const auto& captions, auto& buttons) {
        auto* group = new QGroupBox(QString::fromLatin1(title));
        group->setObjectName(QString::fromLatin1(name));
        auto* groupLayout = new QVBoxLayout(group);
        auto* exclusive = new QButtonGroup(group);
        for (size_t i = 0; i < buttons.size(); ++i) {
            buttons[i] = new QRadioButton(QString::fromLatin1(captions[i]));
            exclusive->addButton(buttons[i], static_cast<int>(i));
            groupLayout->addWidget(buttons[i]);
        }
        // One button is checked from the start, and the exclusive group keeps it so; CheckedIndex
        // then finds a real choice even before a set was shown.
        buttons[0]->setChecked(true);
        numericLayout->addWidget(group);
        (void)this;
    };
    radioGroup("RadioGroupFormat", "Format of numbers in transmission frame", kFormatCaptions, RadioGroupFormat);
    radioGroup("RadioGroupEntry", "Preferred address entry format in TIRAX KYV", kEntryCaptions, RadioGroupEntry);
    layout->addWidget(numeric);
    layout->addStretch();
    return page;
}

QWidget* TMainForm::CreateFilePage()
{
    auto* page = new QWidget;
    page->setObjectName("TabSheetFile");
    auto* layout = new QVBoxLayout(page);
    auto* form = new QFormLayout;
    EditFileName = LabeledEdit("EditFileName", "File name", "");
    form->addRow("File name", EditFileName);
    // "NN" stands in both count labels until FillFilePage puts in the numbers.
    LabelFileSetCount = NewLabel(nullptr, "LabelFileSetCount", "NN");
    form->addRow("Filter set count:", LabelFileSetCount);
    LabelFileFilterCount = NewLabel(nullptr, "LabelFileFilterCount", "NN");
    form->addRow("Total filter count:", LabelFileFilterCount);
    EditComment = LabeledEdit("EditComment", "Comment", "");
    form->addRow("Comment", EditComment);
    layout->addLayout(form);
    layout->addStretch();
    return page;
}

// The one table that ties edits to text fields, used by FillFilterPage to write and by
// ReadFilterPageOnto to read. An edit missing here would be neither filled nor stored. The array
// size is part of the type in the header and has to grow with the table.
std::array<TMainForm::TFilterEdit, 10> TMainForm::FilterEdits() const
{
    return {{{LabeledEditID, &TFilterPageTexts::Id},
             {LabeledEditName, &TFilterPageTexts::Name},
             {LabeledEditMaxLen, &TFilterPageTexts::MaxLen},
             {LabeledEditLengthOffset, &TFilterPageTexts::LengthOffset},
             {LabeledEditEndCharCount, &TFilterPageTexts::EndCharCount},
             {LabeledEditEndchars, &TFilterPageTexts::EndChars},
             {LabeledEditDiscardFromStart, &TFilterPageTexts::DiscardFromStart},
             {LabeledEditExtension, &TFilterPageTexts::Extension},
             {LabeledEditDiscard, &TFilterPageTexts::Discard},
             {LabeledEditSendTo, &TFilterPageTexts::SendTo}}};
}

// Needs a current filter, as the pointer is followed without a test. Filling drops whatever was
// typed on the page, so edits worth keeping must be stored before.
void TMainForm::FillFilterPage()
{
    Updating = true;
    const TKYVFilter& filter = *FCurrentFilter;
    const TFilterPageTexts texts = FilterPageTexts(filter);
    for (const auto& [edit, field] : FilterEdits())
        SetEditText(edit, texts.*field);
    {
        // Blocked because QSpinBox clamps a value outside its range: its signal would then write
        // the clamped number over the count text just filled in.
        const QSignalBlocker blocker(UpDown1);
        UpDown1->setValue(filter.GetEndCharCount());
    }
    for (size_t i = 0; i < texts.Actions.size(); ++i)
        CheckListBoxFlags->item(static_cast<int>(i))->setCheckState(texts.Actions[i] ? Qt::Checked : Qt::Unchecked);
    // The blocks of the filter shown before go back first, as a placed block holds up the ruler's
    // minimum length. The length comes next and the lines last, since placing a line can widen the
    // ruler.
    FrameFilter1->ResetFields();
    FrameFilter1->SetVisibleLength(filter.FrameLength);
    // The second bound keeps the index within the line array should the stored count be larger.
    for (int i = 0; i < filter.GetLineCount() && i < TKYVFilter::LineCount; ++i)
        FrameFilter1->SetFieldsFromLines(filter.GetLine(i));
    // Cleared after the ruler was set, so that from here on only a change by the user makes it
    // true. ReadFilterPageOnto depends on that.
    FrameFilter1->LengthChangedByUser = false;
    // Keeps the length as stored, not as the ruler shows it, for the next store to compare with
    // the ruler's limit.
    FilledFrameLength = filter.FrameLength;
    FModified = false;
    Updating = false;
}

void TMainForm::FillSetPage()
{
    Updating = true;
    const TKYVFilterSet& set = *FCurrentSet;
    EditSetName->setText(ToQString(set.Name));
    LabelSetFilterCount->setText(QString::number(set.GetFilterCount()));
    // Shown from the sixth filter on; a set of exactly 5 gives no warning.
    LabelSetTooManyFiltersWarning->setVisible(set.GetFilterCount() > 5);
    LabelAddressLength->setText(QString::number(set.GetAddressLineCount()));
    LabelAddressWarning->setVisible(!set.HasEqualAddressLengths());
    // The Entry buttons stand for DisplayFormat and the Format buttons for EntryKind. StoreSetPage
    // and SetPageDiffers use the same pairing, and all three have to change together.
    RadioGroupEntry[static_cast<size_t>(ShownEntry(set.DisplayFormat))]->setChecked(true);
    RadioGroupFormat[set.EntryKind == 1 ? 1 : 0]->setChecked(true);
    Updating = false;
}

void TMainForm::FillFilePage()
{
    Updating = true;
    const TKYVFilterFile& file = *FCurrentFile;
    EditFileName->setText(ToQString(file.GetFileName()));
    EditComment->setText(ToQString(file.Comment));
    LabelFileSetCount->setText(QString::number(file.GetSetCount()));
    // Adds up the filters of the sets: two sets with 3 and 4 filters show 7, a file without sets
    // shows 0.
    int filters = 0;
    for (int i = 0; i < file.GetSetCount(); ++i)
        filters += file.GetSet(i)->GetFilterCount();
    LabelFileFilterCount->setText(QString::number(filters));
    // A new fill starts afresh, so a name that failed before is reported again if it is typed
    // again.
    ReportedRenameName.clear();
    Updating = false;
}

// Changes neither the model nor the page: the result is a new value, and a field that fails raises
// before the caller has assigned anything.
TKYVFilter TMainForm::ReadFilterPageOnto(const TKYVFilter& base) const
{
    TFilterPageTexts texts;
    for (const auto& [edit, field] : FilterEdits())
        texts.*field = EditText(edit);
    for (size_t i = 0; i < texts.Actions.size(); ++i)
        texts.Actions[i] = CheckListBoxFlags->item(static_cast<int>(i))->checkState() == Qt::Checked;
    TFilterPageFrame frame;
    // Lines are gathered in block order, not by their position in the frame. Blocks left in the
    // available row are skipped, as they would give empty lines.
    for (int i = 0; i < TFrameFilter::BlockCount; ++i) {
        if (!FrameFilter1->IsFieldUsed(i))
            continue;
        try {
            frame.Lines.push_back(FrameFilter1->GetFieldLine(i));
        } catch (const Exception& error) {
            // Puts the block's name before the message so that the user can find it. The first six
            // characters drop the value: "Start1:zz" gives "Start1".
            throw Exception(ToStdString(FrameFilter1->Block(i)->text().left(6)) + ": " + error.Message);
        }
    }
    // A length the ruler could not show stays unless the user changed the ruler.
    const bool keepStoredLength = !FrameFilter1->LengthChangedByUser && FilledFrameLength > kMaxVisibleLength;
    // With a stored length of 300 the ruler stops at 257; an untouched ruler stores 300 again, a
    // moved one stores what it shows.
    frame.FrameLength = keepStoredLength ? FilledFrameLength : FrameFilter1->GetVisibleLength();
    return ReadFilterPage(texts, frame, base);
}

// The page is read completely before the assignment, so when reading raises, the target keeps its
// old content and FModified stays true.
void TMainForm::StoreFilterPage(TKYVFilter* target)
{
    *target = ReadFilterPageOnto(*target);
    FModified = false;
}

// Writes the checked indexes, so a stored value without a button of its own becomes 0 here, the
// choice the page was showing.
void TMainForm::StoreSetPage()
{
    FCurrentSet->Name = EditText(EditSetName);
    FCurrentSet->EntryKind = static_cast<uint8_t>(CheckedIndex(RadioGroupFormat));
    FCurrentSet->DisplayFormat = static_cast<uint8_t>(CheckedIndex(RadioGroupEntry));
}

void TMainForm::StoreFilePage()
{
    const std::string name = FilterFileNameWithXml(EditText(EditFileName));
    // The completed name goes back into the edit before the comparison, so that the page shows the
    // name that is really tried.
    SetEditText(EditFileName, name);
    if (name != FCurrentFile->GetFileName())
        RenameCurrentFile(name);
    // Stored also when the rename failed, since that is reported and does not raise. The refused
    // name stays in the edit, and FilePageDiffers goes on returning true.
    FCurrentFile->Comment = EditText(EditComment);
}

void TMainForm::RenameCurrentFile(const std::string& name)
{
    if (FCurrentFile->Rename(name)) {
        ReportedRenameName.clear();
        return;
    }
    // Taken at once, because the string work and the lstat call below can change errno.
    const int code = errno;
    // Pages are stored at each change of node and each save; without this test one refused name
    // would bring up the same box every time.
    if (name == ReportedRenameName)
        return;
    ReportedRenameName = name;
    std::string reason;
    struct stat info {};
    // The reasons that can be seen from the name or the disk come first, and the system's error
    // text is the last resort. lstat does not follow links, so a dangling link also counts as an
    // existing file. The directory is joined without a separator and must end in one.
    if (name == "." || name == ".." || name.find('/') != std::string::npos)
        reason = "the name is not a plain file name";
    else if (lstat((FCurrentFile->GetDirectory() + name).c_str(), &info) == 0)
        reason = "a file of that name already exists";
    else
        reason = std::strerror(code);
    TiraxBase::ShowErrorMessage("Cannot rename the file " + FCurrentFile->GetPath() + " to " + name + ": " + reason);
}

// A page whose current object is null is skipped. The file comes last because its rename reaches
// the disk, which should not happen when the filter is refused.
void TMainForm::StorePages()
{
    // The Filter page is read whole first: a refused field stops everything before any change.
    if (FCurrentFilter)
        StoreFilterPage(FCurrentFilter);
    if (FCurrentSet)
        StoreSetPage();
    if (FCurrentFile)
        StoreFilePage();
}

// Applies the same mapping as FillSetPage to the model's side. A set with DisplayFormat 7 shows
// the first button and so does not count as edited just by being shown.
bool TMainForm::SetPageDiffers() const
{
    return EditText(EditSetName) != FCurrentSet->Name || CheckedIndex(RadioGroupFormat) != (FCurrentSet->EntryKind == 1 ? 1 : 0) ||
           CheckedIndex(RadioGroupEntry) != ShownEntry(FCurrentSet->DisplayFormat);
}

bool TMainForm::FilePageDiffers() const
{
    return EditText(EditFileName) != FCurrentFile->GetFileName() || EditText(EditComment) != FCurrentFile->Comment;
}

// The filter goes by its flag, so typing a value and then the old one again still counts. The set
// and file go by their content, where the same typing leaves no difference. The null tests must
// come first, as both comparisons follow the pointers.
bool TMainForm::HasUnstoredEdits() const
{
    return (FCurrentFilter && FModified) || (FCurrentSet && SetPageDiffers()) || (FCurrentFile && FilePageDiffers());
}

void TMainForm::GenericFilterFormChange()
{
    if (Updating)
        return;
    FModified = true;
    UpdateCaption();
}

// Returns during a fill, where the end characters come from the filter's own texts and must not be
// made a second time.
void TMainForm::LabeledEditEndCharCountChange()
{
    if (Updating)
        return;
    // Text that is no number gives -1 and fails the range test, so the spin box and the end
    // characters stay as they were.
    const int count = StrToIntDef(EditText(LabeledEditEndCharCount), -1);
    if (count >= 0 && count <= TKYVFilter::EndCharCount) {
        // Without the blocker the spin box would answer by rewriting the edit while the user
        // types: "03" would turn into "3".
        const QSignalBlocker blocker(UpDown1);
        UpDown1->setValue(count);
        if (FCurrentFilter)
            SetEditText(LabeledEditEndchars, EndCharsText(*FCurrentFilter, count));
    }
    // Any typed count is an edit not yet stored, also one that a store will refuse.
    GenericFilterFormChange();
}
