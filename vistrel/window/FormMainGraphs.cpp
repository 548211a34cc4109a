// The "Trend Graphs" page of the main window: the scope panels in their arrangement, the series
// grid with its popup, the selection buttons, the view length, the pickers and the colours.
#include "FormMain.h"
#include "FittedText.h"
#include "FormControls.h"

#include "KYVIdentifiers.h"
#include "Latin1.h"
#include "QtColor.h"
#include "ScopePanel.h"
#include "SysUtils.h"
#include "VarovUzaValue.h"

#include <QActionGroup>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QSplitter>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QTimeEdit>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdio>
#include <map>

namespace {

constexpr int kGridColumns = 6;
constexpr int kGridRowHeight = 16;
constexpr int kGridWidth = 185;
constexpr int kPanelHeight = 200;
constexpr double kMinutesPerDay = 1440.0;
// The minutes of the items of the view length list; 0 is "Fit all".
constexpr int kViewMinutes[] = {0, 1, 5, 30, 60, 300, 1440, 10080, 43200, 525600};
// The values are item positions in ComboBoxArrange, so the order here and in that list must stay
// the same.
enum { kArrangeAllInOne, kArrangeByModems, kArrangeByKyvID };

// The grid paints every cell itself.
class TSeriesGridDelegate : public QStyledItemDelegate {
public:
    TSeriesGridDelegate(const TFormMain& form, QObject* parent) : QStyledItemDelegate(parent), Form(form) {}
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        painter->save();
        // DrawGrid1DrawCell starts the check box picture 2 pixels left of its cell; the clip keeps
        // it out of the neighbouring area.
        painter->setClipRect(option.rect);
        painter->fillRect(option.rect, Qt::white);
        Form.DrawGrid1DrawCell(*painter, option.rect, index.row(), index.column());
        painter->restore();
    }

private:
    const TFormMain& Form;
};

// A 16 x 16 check box picture on a background of its own colour, which the grid leaves out.
QImage CheckPicture(bool checked)
{
    QImage picture(16, 16, QImage::Format_RGB32);
    // The corner pixel must keep this colour, since Transparent reads its key there; the box
    // starts at x 2, y 1 and leaves it alone.
    picture.fill(QColor(255, 0, 255));
    QPainter painter(&picture);
    painter.setPen(Qt::black);
    painter.setBrush(Qt::white);
    painter.drawRect(2, 1, 11, 11);
    if (checked) {
        painter.setPen(QPen(Qt::black, 2));
        painter.drawLine(4, 7, 7, 10);
        painter.drawLine(7, 10, 12, 3);
    }
    return picture;
}

// The picture's top-left 15 x 15 pixels, the colour of its top-left pixel transparent.
QImage Transparent(const QImage& picture)
{
    // The copy needs an alpha channel, which RGB32 lacks. Opaque pixels convert unchanged, so the
    // key taken from the source still matches them exactly.
    QImage image = picture.copy(0, 0, 15, 15).convertToFormat(QImage::Format_ARGB32);
    const QRgb key = picture.pixel(0, 0);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixel(x, y) == key)
                image.setPixel(x, y, qRgba(0, 0, 0, 0));
        }
    }
    return image;
}

TColor FromQColor(const QColor& color)
{
    return RGBToColor(static_cast<uint8_t>(color.red()), static_cast<uint8_t>(color.green()),
                      static_cast<uint8_t>(color.blue()));
}

// The general float format with four significant digits.
std::string FourDigits(double value)
{
    // The longest result, such as "-1.235E-308", fits easily. 12346 gives "1.235E+04" and 0.5
    // gives "0.5".
    char text[32];
    std::snprintf(text, sizeof text, "%.4G", value);
    return text;
}

QDate ToQDate(TDateTime time)
{
    uint16_t year = 0, month = 0, day = 0;
    DecodeDate(time, year, month, day);
    return QDate(year, month, day);
}

QTime ToQTime(TDateTime time)
{
    uint16_t hour = 0, minute = 0, second = 0, millisecond = 0;
    DecodeTime(time, hour, minute, second, millisecond);
    return QTime(hour, minute, second, millisecond);
}

} // namespace

// Builds the controls first, then the menus, and connects the signals last, so that setting the
// starting values calls no handler. ConnectGraphControls looks the selection buttons up below the
// page, so the splitter holding them must already be in the page's layout.
QWidget* TFormMain::CreateTrendGraphsPage()
{
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    auto* bar = new QHBoxLayout;
    ComboBoxArrange =
        NewDropDownList(nullptr, "ComboBoxArrange", {"All in one", "By modems", "By KYVID"}, kArrangeAllInOne);
    // The items run parallel to kViewMinutes, ten in each; the preselected index 2 is 5 minutes in
    // both. An item added here needs its minutes at the same position there.
    ComboBoxViewLength = NewDropDownList(nullptr, "ComboBoxViewLength",
                                         {"Fit all", "1 minute", "5 minutes", "30 minutes", "1 hour", "5 hours",
                                          "24 hours", "1 week", "1 month", "1 year"},
                                         2);
    DatePicker = Named(new QDateEdit, "DatePicker");
    TimePicker = Named(new QTimeEdit, "TimePicker");
    TimePicker->setDisplayFormat("HH:mm:ss");
    ButtonScopeSettings = NewPushButton(nullptr, "ButtonScopeSettings", "Colors");
    CheckBoxAutoscroll = NewCheckBox(nullptr, "CheckBoxAutoscroll", "Autoscroll", true);
    CheckBoxCursor = NewCheckBox(nullptr, "CheckBoxCursor", "Crosshairs");
    LabelCursor = NewLabel(nullptr, "LabelCursor", "Cursor position");
    for (QWidget* control : std::initializer_list<QWidget*>{ComboBoxArrange, ComboBoxViewLength, DatePicker, TimePicker,
                                                           ButtonScopeSettings, CheckBoxAutoscroll, CheckBoxCursor})
        bar->addWidget(control);
    bar->addWidget(LabelCursor, 1);
    layout->addLayout(bar);

    Splitter2 = Named(new QSplitter, "Splitter2");
    auto* seriesSide = new QWidget;
    auto* seriesLayout = new QVBoxLayout(seriesSide);
    seriesLayout->setContentsMargins(0, 0, 0, 0);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(NewPushButton(nullptr, "ButtonAll", "&All"));
    buttons->addWidget(NewPushButton(nullptr, "None", "&None"));
    seriesLayout->addLayout(buttons);
    auto* sameButtons = new QHBoxLayout;
    sameButtons->addWidget(NewPushButton(nullptr, "ButtonSameModem", "Same &Modem"));
    sameButtons->addWidget(NewPushButton(nullptr, "ButtonSameID", "Same &ID"));
    seriesLayout->addLayout(sameButtons);
    DrawGrid1 = Named(new QTableWidget(1, kGridColumns), "DrawGrid1");
    DrawGrid1->setHorizontalHeaderLabels({"", "", "Modem", "KYVID", "Value", ""});
    DrawGrid1->verticalHeader()->hide();
    DrawGrid1->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    DrawGrid1->verticalHeader()->setDefaultSectionSize(kGridRowHeight);
    DrawGrid1->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    // Low enough for the two 12 pixel columns that FitSeriesGridColumns sets.
    DrawGrid1->horizontalHeader()->setMinimumSectionSize(8);
    DrawGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Without selection a click still moves the current cell, and that is what CurrentSeries and
    // DrawGrid1SelectCell go by.
    DrawGrid1->setSelectionMode(QAbstractItemView::NoSelection);
    DrawGrid1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    DrawGrid1->setItemDelegate(new TSeriesGridDelegate(*this, DrawGrid1));
    DrawGrid1->setContextMenuPolicy(Qt::CustomContextMenu);
    DrawGrid1->setColumnWidth(2, 50);
    DrawGrid1->setColumnWidth(3, 50);
    DrawGrid1->setColumnWidth(4, 40);
    seriesLayout->addWidget(DrawGrid1, 1);
    Splitter2->addWidget(seriesSide);
    // A label serves as the graph area, so it can show a text until BuildScopePanels clears it and
    // puts panels on top.
    Panel4 = NewLabel(nullptr, "Panel4", "No file loaded");
    Panel4->setAlignment(Qt::AlignCenter);
    Panel4->setFrameShape(QFrame::StyledPanel);
    // This layout holds only the single panel of "All in one"; the panels by KYVID are children of
    // the label placed by hand.
    auto* panels = new QVBoxLayout(Panel4);
    panels->setContentsMargins(0, 0, 0, 0);
    panels->setSpacing(0);
    Panel4->installEventFilter(this);
    Splitter2->addWidget(Panel4);
    Splitter2->setSizes({kGridWidth, 600});
    // Extra width goes to the graphs, while the series grid keeps its own.
    Splitter2->setStretchFactor(1, 1);
    layout->addWidget(Splitter2, 1);
    ImageChecked = CheckPicture(true);
    ImageUnchecked = CheckPicture(false);
    CreateGraphMenus();
    ConnectGraphControls(page);
    return page;
}

void TFormMain::CreateGraphMenus()
{
    PopupMenuLineStyle = Named(new QMenu(this), "PopupMenuLineStyle");
    Color1 = Named(PopupMenuLineStyle->addAction("Color"), "Color1");
    PopupMenuLineStyle->addSeparator();
    // The group is exclusive, so checking one style unchecks the other two. Dots stays outside it
    // because it combines with each style.
    auto* styles = new QActionGroup(PopupMenuLineStyle);
    Line1 = Named(PopupMenuLineStyle->addAction("Line"), "Line1");
    FlatLine1 = Named(PopupMenuLineStyle->addAction("Flat line"), "FlatLine1");
    SmallBar1 = Named(PopupMenuLineStyle->addAction("Bars"), "SmallBar1");
    for (QAction* style : {Line1, FlatLine1, SmallBar1}) {
        style->setCheckable(true);
        styles->addAction(style);
    }
    PopupMenuLineStyle->addSeparator();
    Dots = Named(PopupMenuLineStyle->addAction("Dots"), "Dots");
    Dots->setCheckable(true);
    // The handlers hang on triggered, not toggled: PopupMenuLineStylePopup sets check marks from
    // code, which must not change the series.
    connect(Color1, &QAction::triggered, this, [this] { Color1Click(); });
    connect(Line1, &QAction::triggered, this, [this] { Line1Click(); });
    connect(FlatLine1, &QAction::triggered, this, [this] { FlatLine1Click(); });
    connect(SmallBar1, &QAction::triggered, this, [this] { SmallBar1Click(); });
    connect(Dots, &QAction::triggered, this, [this] { DotsClick(); });

    PopupMenuScope = Named(new QMenu(this), "PopupMenuScope");
    MenuBGColor = Named(PopupMenuScope->addAction("Change Background color..."), "MenuBGColor");
    MenuGridColor = Named(PopupMenuScope->addAction("Change Grid Color..."), "MenuGridColor");
    ScopeText = Named(PopupMenuScope->addAction("Change Text Color..."), "ScopeText");
    connect(MenuBGColor, &QAction::triggered, this, [this] { MenuBGColorClick(); });
    connect(MenuGridColor, &QAction::triggered, this, [this] { MenuGridColorClick(); });
    connect(ScopeText, &QAction::triggered, this, [this] { ScopeTextExecute(); });
    connect(PopupMenuScope, &QMenu::aboutToShow, this, [this] { ScopeUpdate(); });
}

void TFormMain::ConnectGraphControls(QWidget* page)
{
    // The signal activated comes only from a choice by the user, so setting the index from code
    // rebuilds nothing.
    connect(ComboBoxArrange, &QComboBox::activated, this, [this] { BuildScopePanels(); });
    connect(ComboBoxViewLength, &QComboBox::activated, this, [this] { ComboBoxViewLengthSelect(); });
    // Unlike activated, these two signals also fire when code sets a new value, which is why
    // ShowPickerTime blocks them.
    connect(DatePicker, &QDateEdit::dateChanged, this, [this] { TimePickerChange(); });
    connect(TimePicker, &QTimeEdit::timeChanged, this, [this] { TimePickerChange(); });
    connect(ButtonScopeSettings, &QPushButton::clicked, this, [this] { ButtonScopeSettingsClick(); });
    connect(CheckBoxAutoscroll, &QCheckBox::toggled, this, [this] { CheckBoxAutoscrollClick(); });
    connect(CheckBoxCursor, &QCheckBox::toggled, this, [this] { CheckBoxCursorClick(); });
    // The signal carries the current and the previous cell; the handler takes just the first
    // argument, the new row.
    connect(DrawGrid1, &QTableWidget::currentCellChanged, this, [this](int row) { DrawGrid1SelectCell(row); });
    connect(DrawGrid1, &QTableWidget::cellClicked, this, [this](int row, int column) { DrawGrid1Click(row, column); });
    connect(DrawGrid1, &QWidget::customContextMenuRequested, this, [this](const QPoint& position) {
        // The check marks are brought in line with the current series before the menu opens. The
        // position is relative to the viewport, not to the whole grid with its header.
        PopupMenuLineStylePopup();
        PopupMenuLineStyle->popup(DrawGrid1->viewport()->mapToGlobal(position));
    });
    connect(Splitter2, &QSplitter::splitterMoved, this, [this] {
        FitValueColumn();
        FitSeriesGridColumns();
    });
    // The grid never scrolls sideways: its first column stays in view.
    connect(DrawGrid1->horizontalScrollBar(), &QScrollBar::valueChanged, this, [this](int value) {
        // Setting 0 fires this signal once more; the test ends the recursion there.
        if (value != 0)
            DrawGrid1->horizontalScrollBar()->setValue(0);
    });
    // The names must equal the object names given in CreateTrendGraphsPage, as findChild has
    // nothing else to find the buttons by.
    const std::pair<const char*, void (TFormMain::*)()> buttons[] = {{"ButtonAll", &TFormMain::ButtonAllClick},
                                                                     {"None", &TFormMain::NoneClick},
                                                                     {"ButtonSameModem", &TFormMain::ButtonSameModemClick},
                                                                     {"ButtonSameID", &TFormMain::ButtonSameIDClick}};
    for (const auto& [name, handler] : buttons)
        connect(page->findChild<QPushButton*>(name), &QPushButton::clicked, this, [this, handler] { (this->*handler)(); });
}

bool TFormMain::ChooseColorWithDialog(TColor& color)
{
    const QColor chosen = QColorDialog::getColor(ToQColor(color), this);
    // A cancelled dialog returns an invalid colour; the caller's colour then stays untouched and
    // false tells it to stop.
    if (!chosen.isValid())
        return false;
    color = FromQColor(chosen);
    return true;
}

// Drops the pointers to series held by the panels and by SelectedSeries. It has to run before the
// series are freed, or the next repaint or row change would reach a deleted one.
void TFormMain::SeriesDeleting()
{
    for (TScopePanel* panel : ScopePanels)
        panel->RemoveAllSeries();
    SelectedSeries = nullptr;
}

void TFormMain::SeriesBuilt()
{
    BuildScopePanels();
    // At least one row stays even without series; DrawGrid1DrawCell leaves a cell blank when there
    // is no series for its row.
    DrawGrid1->setRowCount(std::max<int>(1, static_cast<int>(FCore.SeriesCount())));
    DrawGrid1->viewport()->update();
}

// Throws the old panels away and deals the series out again according to ComboBoxArrange. It runs
// both for new series and for a new arrangement, so pointers to panels must not be kept across a
// call.
void TFormMain::BuildScopePanels()
{
    // Each panel lets go of its series before it is deleted, because the series live on and go
    // into the new panels.
    for (TScopePanel* panel : ScopePanels) {
        panel->RemoveAllSeries();
        delete panel;
    }
    ScopePanels.clear();
    // Deleting a layout item does not delete its widget. On an empty layout takeAt returns null,
    // which ends the loop.
    while (QLayoutItem* item = Panel4->layout()->takeAt(0))
        delete item;
    // Once a file was read the area shows panels or, by modems, nothing.
    Panel4->setText("");
    const int arrangement = ComboBoxArrange->currentIndex();
    if (arrangement == kArrangeByModems)
        return;
    if (arrangement == kArrangeByKyvID) {
        // One panel for each KYVID, made when its first series turns up. Series with the KYVIDs 5,
        // 7, 5 give two panels, the first holding the first and third series. The panels stack in
        // order of first appearance, not in the order of the map.
        std::map<std::string, TScopePanel*> byKey;
        for (size_t i = 0; i < FCore.SeriesCount(); ++i) {
            TScopeSeries* series = FCore.SeriesAt(i);
            const std::string key = "Scope" + IdentifierToString(static_cast<uint16_t>(series->PollItem.KYVID));
            // The subscript adds a null pointer for a new key, and the reference lets the
            // assignment below store the panel in the map.
            TScopePanel*& panel = byKey[key];
            if (!panel)
                panel = CreateScopePanel(key, false);
            panel->AddSeries(series);
        }
        // Shown at once: a panel not painted yet shows black until the page is shown again.
        RepaintGraphs();
        return;
    }
    TScopePanel* panel = CreateScopePanel("ScopeAll", true);
    for (size_t i = 0; i < FCore.SeriesCount(); ++i)
        panel->AddSeries(FCore.SeriesAt(i));
    panel->ForcePaint();
}

// Makes a panel, places it, hooks its events and only then shows it. The new panel is appended
// after naming and placing, so the size of ScopePanels is its own index during both.
TScopePanel* TFormMain::CreateScopePanel(const std::string& key, bool fill)
{
    auto* panel = new TScopePanel(Panel4);
    panel->setObjectName(ToQString("Scope" + IntToStr(static_cast<int64_t>(ScopePanels.size()))));
    panel->ScopeKey = key;
    if (fill) {
        // The layout now sizes this panel with the label; Panel4Resize therefore skips it by its
        // key.
        static_cast<QVBoxLayout*>(Panel4->layout())->addWidget(panel, 1);
    } else {
        // Stacked from the top, each 200 pixels high; what does not fit is cut off below.
        const QRect area = Panel4->contentsRect();
        // The third panel has index 2 and starts 2 * 200 = 400 pixels below the top of the area.
        panel->setGeometry(area.left(), area.top() + kPanelHeight * static_cast<int>(ScopePanels.size()), area.width(),
                           kPanelHeight);
    }
    HookScopePanel(panel);
    ScopePanels.push_back(panel);
    panel->show();
    return panel;
}

void TFormMain::HookScopePanel(TScopePanel* panel)
{
    // Taken from the check box, so that panels built later follow the setting already chosen.
    panel->CursorEnabled = CheckBoxCursor->isChecked();
    panel->OnMouseMove = [this](TScopePanel* source, TShiftState, int x, int y) { ShowCursorPosition(source, x, y); };
    panel->OnDblClick = [this](TScopePanel* source) { ScopeDblClick(source); };
}

// Panels placed by hand get the new width only; their height and position do not depend on the
// size of the area. The layout takes care of "ScopeAll".
void TFormMain::Panel4Resize()
{
    const QRect area = Panel4->contentsRect();
    for (TScopePanel* panel : ScopePanels) {
        if (panel->ScopeKey != "ScopeAll")
            panel->resize(area.width(), kPanelHeight);
    }
    RepaintGraphs();
}

// Brings the page up to date after new records. With Autoscroll on and at least one record
// present, the pickers and all panels move to the last record's time; otherwise the windows stay
// where they are and are just painted again.
void TFormMain::GraphsRefreshed()
{
    if (CheckBoxAutoscroll->isChecked() && !FCore.EntryCache.empty()) {
        // ShowPickerTime keeps the pickers silent. If they signalled, TimePickerChange would
        // untick Autoscroll at the first refresh.
        ShowPickerTime(FCore.LastRecordTime);
        SetGraphsEndTime(FCore.LastRecordTime);
    } else {
        RepaintGraphs();
    }
    FitValueColumn();
    DrawGrid1->viewport()->update();
}

void TFormMain::SetGraphsEndTime(TDateTime time)
{
    for (TScopePanel* panel : ScopePanels)
        panel->SetEndTime(time);
}

void TFormMain::RepaintGraphs()
{
    for (TScopePanel* panel : ScopePanels)
        panel->ForcePaint();
}

TDateTime TFormMain::PickerTime() const
{
    const QDate date = DatePicker->date();
    const QTime time = TimePicker->time();
    return ComposeDateTime(EncodeDate(date.year(), date.month(), date.day()),
                           EncodeTime(time.hour(), time.minute(), time.second(), time.msec()));
}

// Shows a time without acting on it. Unblocked, setting the date would run TimePickerChange with
// the new date and the old time of day, before the right time is set.
void TFormMain::ShowPickerTime(TDateTime time)
{
    const QSignalBlocker dateBlocker(DatePicker);
    const QSignalBlocker timeBlocker(TimePicker);
    DatePicker->setDate(ToQDate(time));
    TimePicker->setTime(ToQTime(time));
}

void TFormMain::ShowCursorPosition(TScopePanel* panel, int x, int y)
{
    if (ScopePanels.empty() || panel == nullptr)
        return;
    try {
        LabelCursor->setText(ToQString("X: " + DateTimeToStr(panel->XToDate(x)) + " Y: " + FourDigits(panel->YToValue(y))));
    } catch (const Exception&) {
        // A panel without a time window has no position to show.
    }
}

// Zooms in by taking a quarter of the window off each end: 8 hours become 4.
void TFormMain::ScopeDblClick(TScopePanel* panel)
{
    const TDateTime span = panel->EndTime - panel->StartTime;
    // Read before the window changes, while the x position still belongs to the window the user
    // clicked in.
    const TDateTime clicked = panel->XToDate(panel->MousePosition.X);
    panel->EndTime -= span / 4;
    panel->StartTime += span / 4;
    panel->SetEndTime(clicked + span / 2);
}

std::string TFormMain::FitTextToWidth(const std::string& text, int width) const
{
    return FitCellText(text, width, QFontMetrics(DrawGrid1->font()));
}

// Gives the last column what the others leave. With a viewport of 185 pixels and the starting
// widths: 185 - 3 - 24 = 158, less 50 + 50 + 40, leaves 18.
void TFormMain::FitSeriesGridColumns()
{
    int room = DrawGrid1->viewport()->width() - 3;
    DrawGrid1->setColumnWidth(0, 12);
    DrawGrid1->setColumnWidth(1, 12);
    room -= 24;
    const int last = DrawGrid1->columnCount() - 1;
    for (int column = 2; column < last; ++column)
        room -= DrawGrid1->columnWidth(column);
    // With nothing left over the last column keeps its width, since zero or less is no usable
    // width.
    if (room > 0)
        DrawGrid1->setColumnWidth(last, room);
}

// Widens the value column to its longest text, but never narrows it, so the grid does not jitter
// as values change. With a viewport of 185 pixels the columns before it take 124, so room is 182 -
// 124 = 58: a text 70 wide would need 76 and gets 58.
void TFormMain::FitValueColumn()
{
    constexpr int kValueColumn = 4;
    const QFontMetrics metrics(DrawGrid1->font());
    const int shown = DrawGrid1->columnWidth(kValueColumn);
    // The grid never scrolls sideways: the column grows no further than the grid shows, and a
    // value wider than that ends in "..".
    int room = DrawGrid1->viewport()->width() - 3;
    for (int column = 0; column < kValueColumn; ++column)
        room -= DrawGrid1->columnWidth(column);
    // Starting from the present width makes it the lower limit, even when room is smaller.
    int widest = shown;
    for (size_t i = 0; i < FCore.SeriesCount(); ++i) {
        std::string key;
        FCore.SeriesAt(i, &key);
        const auto status = FCore.StatusList.find(key);
        if (status == FCore.StatusList.end())
            continue;
        // FitTextToWidth keeps 5 pixels free; the text starts 1 pixel in.
        widest = std::max(widest, std::min(room, metrics.horizontalAdvance(ToQString(status->second.ValueText())) + 6));
    }
    if (widest == shown)
        return;
    // The last column has to be fitted again afterwards, as its share depends on this width.
    DrawGrid1->setColumnWidth(kValueColumn, widest);
    FitSeriesGridColumns();
}

void TFormMain::SeriesGridFitted()
{
    FitSeriesGridColumns();
}

// Paints one cell straight from the core's data; the table's own items stay empty. A changed value
// therefore shows as soon as the viewport is updated, with nothing to copy into the grid.
void TFormMain::DrawGrid1DrawCell(QPainter& painter, const QRect& rect, int row, int column) const
{
    std::string key;
    TScopeSeries* series = FCore.SeriesAt(static_cast<size_t>(row), &key);
    if (!series)
        return;
    // Looked up with find, so that painting adds no entry to the list. A series without a status
    // is drawn from a default entry.
    const auto status = FCore.StatusList.find(key);
    const TMMLogEntry entry = status == FCore.StatusList.end() ? TMMLogEntry() : status->second;
    std::string text;
    switch (column) {
    case 0:
        // The box in the picture begins at x 2, so the shift by 2 puts it at the cell's left edge.
        painter.drawImage(rect.left() - 2, rect.top(), Transparent(series->Visible ? ImageChecked : ImageUnchecked));
        return;
    case 1:
        painter.setPen(Qt::black);
        painter.setBrush(ToQColor(series->GetLineColor()));
        painter.drawRect(QRect(QPoint(rect.left() + 1, rect.top() + 1), QPoint(rect.left() + 10, rect.bottom() - 1)));
        return;
    case 2:
        text = FitTextToWidth(entry.Modem.Name, rect.width());
        break;
    case 3:
        // An identifier of -1 stands for none and leaves the cell blank, instead of being cast to
        // 65535 and looked up.
        text = FitTextToWidth(entry.KyvID == -1 ? std::string() : TKYVIdentifiers::GetIdName(static_cast<uint16_t>(entry.KyvID)),
                              rect.width());
        break;
    case 4:
        text = FitTextToWidth(entry.ValueText(), rect.width());
        break;
    default:
        text = "...";
    }
    painter.setPen(Qt::black);
    painter.drawText(rect.adjusted(1, 1, 0, 0), Qt::AlignLeft | Qt::AlignTop, ToQString(text));
}

// Returns null when no row is current or the row has no series, as with the one row of an empty
// grid; callers must test for it.
TScopeSeries* TFormMain::CurrentSeries() const
{
    const int row = DrawGrid1->currentRow();
    return row < 0 ? nullptr : FCore.SeriesAt(static_cast<size_t>(row));
}

void TFormMain::DrawGrid1SelectCell(int row)
{
    // The line selected before goes back to width 1 first, so one series at most is drawn thick.
    if (SelectedSeries) {
        SelectedSeries->SetLineWidth(1);
        SelectedSeries->RepaintPanels();
    }
    std::string key;
    SelectedSeries = row < 0 ? nullptr : FCore.SeriesAt(static_cast<size_t>(row), &key);
    if (SelectedSeries) {
        // The subscript adds a default entry if the key has none yet.
        FCore.StatusList[key];
        SelectedSeries->SetLineWidth(3);
        SelectedSeries->RepaintPanels();
    }
}

// A click in the first column switches the series on or off. Clicks elsewhere do no more than move
// the current row, which DrawGrid1SelectCell handles.
void TFormMain::DrawGrid1Click(int row, int column)
{
    TScopeSeries* series = row < 0 ? nullptr : FCore.SeriesAt(static_cast<size_t>(row));
    if (column != 0 || !series)
        return;
    series->Visible = !series->Visible;
    series->RepaintPanels();
    DrawGrid1->viewport()->update();
}

void TFormMain::PopupMenuLineStylePopup()
{
    TScopeSeries* series = CurrentSeries();
    if (!series)
        return;
    Dots->setChecked(series->GetShowDots());
    QAction* style = series->Style == ssFLAT_LINE ? FlatLine1 : series->Style == ssSMALL_BAR ? SmallBar1 : Line1;
    style->setChecked(true);
}

// Shared by the style items of the menu; without a current series it does nothing.
void TFormMain::SetCurrentStyle(_SeriesStyle style)
{
    if (TScopeSeries* series = CurrentSeries()) {
        series->Style = style;
        series->RepaintPanels();
    }
}

void TFormMain::Line1Click()
{
    SetCurrentStyle(ssLINE);
}

void TFormMain::FlatLine1Click()
{
    SetCurrentStyle(ssFLAT_LINE);
}

void TFormMain::SmallBar1Click()
{
    SetCurrentStyle(ssSMALL_BAR);
}

void TFormMain::WideBar1Click()
{
    SetCurrentStyle(ssWIDE_BAR);
}

void TFormMain::DotsClick()
{
    TScopeSeries* series = CurrentSeries();
    if (!series)
        return;
    // The item has toggled its own check mark already.
    series->SetShowDots(Dots->isChecked());
    series->RepaintPanels();
}

void TFormMain::Color1Click()
{
    TScopeSeries* series = CurrentSeries();
    if (!series)
        return;
    TColor color = series->GetLineColor();
    if (!ChooseColor(color))
        return;
    series->SetLineColor(color);
    // The highlight colour follows the line colour, so it does not keep the old one.
    series->SetHiliteColor(color);
    series->RepaintPanels();
    // The grid shows the line colour in its second column and has to be painted again too.
    DrawGrid1->viewport()->update();
}

// Called once after a whole loop over the series, so the panels are painted once and not for each
// series.
void TFormMain::ShowSelection()
{
    DrawGrid1->viewport()->update();
    RepaintGraphs();
}

void TFormMain::ButtonAllClick()
{
    for (size_t i = 0; i < FCore.SeriesCount(); ++i)
        FCore.SeriesAt(i)->Visible = true;
    ShowSelection();
}

void TFormMain::NoneClick()
{
    for (size_t i = 0; i < FCore.SeriesCount(); ++i)
        FCore.SeriesAt(i)->Visible = false;
    ShowSelection();
}

// Adds to what is visible: series of the current row's modem are switched on, and the others keep
// their state.
void TFormMain::ButtonSameModemClick()
{
    std::string key;
    const int row = DrawGrid1->currentRow();
    std::string modemID;
    if (row >= 0 && FCore.SeriesAt(static_cast<size_t>(row), &key))
        modemID = FCore.StatusList[key].Modem.ModemID;
    for (size_t i = 0; i < FCore.SeriesCount(); ++i) {
        TScopeSeries* series = FCore.SeriesAt(i);
        if (series->PollItem.TargetID == modemID)
            series->Visible = true;
    }
    ShowSelection();
}

// Works like ButtonSameModemClick, but compares the KYVID. Without a current row the identifier
// stays -1, and only a series whose KYVID is -1 would match.
void TFormMain::ButtonSameIDClick()
{
    std::string key;
    const int row = DrawGrid1->currentRow();
    int identifier = -1;
    if (row >= 0 && FCore.SeriesAt(static_cast<size_t>(row), &key))
        identifier = FCore.StatusList[key].KyvID;
    for (size_t i = 0; i < FCore.SeriesCount(); ++i) {
        TScopeSeries* series = FCore.SeriesAt(i);
        if (series->PollItem.KYVID == identifier)
            series->Visible = true;
    }
    ShowSelection();
}

void TFormMain::ComboBoxViewLengthSelect()
{
    // Without a current item the index is -1; it is raised to 0, "Fit all", to stay inside
    // kViewMinutes.
    const int index = std::max(0, ComboBoxViewLength->currentIndex());
    const bool fitAll = index == 0;
    // The newest record of any series: the greatest key's newest would cut off the others.
    bool anyRecord = false;
    TDateTime end = 0;
    for (const auto& [key, record] : FCore.EntryCache) {
        // The first record sets the value and later ones can only raise it, so the 0 above never
        // takes part in the comparison.
        end = anyRecord ? std::max(end, record.Time) : record.Time;
        anyRecord = true;
    }
    for (TScopePanel* panel : ScopePanels) {
        panel->FitAll = fitAll;
        if (fitAll) {
            if (anyRecord) {
                // The smaller of the two keeps the start from lying after the end.
                panel->StartTime = std::min(FCore.FirstRecordTime, end);
                panel->EndTime = end;
            }
        } else {
            // The end stays and the start moves. For "5 minutes" the start is 5 / 1440 = 0.00347
            // days before the end; the double divisor prevents an integer division.
            panel->StartTime = panel->EndTime - kViewMinutes[index] / kMinutesPerDay;
        }
        panel->ForcePaint();
    }
    // With "Fit all" the records determine the window, so there is no end time to pick.
    DatePicker->setEnabled(!fitAll);
    TimePicker->setEnabled(!fitAll);
    if (!ScopePanels.empty())
        ShowPickerTime(ScopePanels.back()->EndTime);
}

// Moves each window to the picked end and keeps its length: 10:00 to 10:05 with 12:00 picked
// becomes 11:55 to 12:00.
void TFormMain::TimePickerChange()
{
    if (!ScopePanels.empty())
        CheckBoxAutoscroll->setChecked(false);
    const TDateTime end = PickerTime();
    for (TScopePanel* panel : ScopePanels) {
        const TDateTime length = panel->EndTime - panel->StartTime;
        panel->EndTime = end;
        panel->StartTime = end - length;
        panel->ForcePaint();
    }
}

// Switching on moves the windows to the present time at once; later refreshes move them to the
// last record's time.
void TFormMain::CheckBoxAutoscrollClick()
{
    if (CheckBoxAutoscroll->isChecked())
        SetGraphsEndTime(FCore.Clock());
}

void TFormMain::CheckBoxCursorClick()
{
    const bool on = CheckBoxCursor->isChecked();
    for (TScopePanel* panel : ScopePanels) {
        panel->CursorEnabled = on;
        // Only switching off needs a repaint, to remove crosshairs already drawn.
        if (!on)
            panel->ForcePaint();
    }
}

void TFormMain::ButtonScopeSettingsClick()
{
    ScopeUpdate();
    PopupMenuScope->popup(ButtonScopeSettings->mapToGlobal(ButtonScopeSettings->rect().bottomLeft()));
}

// The colour items act on panels, so they are disabled while there are none, as before the first
// file or by modems.
void TFormMain::ScopeUpdate()
{
    const bool any = !ScopePanels.empty();
    for (QAction* action : {MenuBGColor, MenuGridColor, ScopeText})
        action->setEnabled(any);
}

// Offers the first panel's colour as the starting choice and gives the chosen one to all panels.
// The getter and setter passed in must belong to the same colour.
void TFormMain::ChangePanelColor(TColor (TScopePanel::*get)() const, void (TScopePanel::*set)(TColor))
{
    if (ScopePanels.empty())
        return;
    TColor color = (ScopePanels.front()->*get)();
    if (!ChooseColor(color))
        return;
    for (TScopePanel* panel : ScopePanels)
        (panel->*set)(color);
}

void TFormMain::MenuBGColorClick()
{
    ChangePanelColor(&TScopePanel::BackgroundColor, &TScopePanel::SetBackgroundColor);
}

void TFormMain::MenuGridColorClick()
{
    ChangePanelColor(&TScopePanel::GridColor, &TScopePanel::SetGridColor);
}

void TFormMain::ScopeTextExecute()
{
    ChangePanelColor(&TScopePanel::TextColor, &TScopePanel::SetTextColor);
}
