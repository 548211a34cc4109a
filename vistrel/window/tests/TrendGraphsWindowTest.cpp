// The "Trend Graphs" page under the offscreen platform: the three arrangements of the scope
// panels, the series grid's cells, selection and popup, the selection buttons, the view lengths,
// the pickers, a double click, the cursor label and the panels' colours. The colour dialog is
// answered by the test. A picture of each arrangement is saved for a person to look at.
#include "FormMainFixture.h"

#include "QtColor.h"
#include "ScopePanel.h"
#include "SystemFixture.h"

#include <QAction>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QSplitter>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimeEdit>

#include <cmath>

namespace {

const std::string kMaster = "TYPE0202603140926001";
const std::string kRelay = "TYPE0202603140926012";
const std::string kBase = "TYPE0202603140926101";
constexpr double kMinute = 1.0 / 1440;
constexpr double kSecond = kMinute / 60;

TDateTime At(int minute, int second)
{
    return EncodeDate(2026, 3, 14) + EncodeTime(10, minute, second, 0);
}

class TrendGraphsWindow : public FormMainTest {
protected:
    void SetUp() override
    {
        FormMainTest::SetUp();
        FixtureSystem system = TwoNetworkSystem();
        // Two items of one identifier: they share a panel by identifier.
        system.pollItems.push_back(FixturePollItem(system.networks[0], kMaster, VoltageKyvId));
        system.logDir = Folder.Path() + "/";
        Folder.WriteFile("system.vrx", SystemText(system));
        ShowForm(1000, 700);
        if (HasFatalFailure())
            return;
        Form->findChild<QTabWidget*>("PageControl1")->setCurrentIndex(1);
        EXPECT_EQ(Child<QLabel>("Panel4")->text(), "No file loaded");
        EXPECT_TRUE(Form->GetScopePanels().empty());
        Core().Clock = [] { return At(30, 0); };
        Core().OpenSystemFile(Folder.File("system.vrx"));
        Grid = Child<QTableWidget>("DrawGrid1");
        QTest::qWait(0);
    }
    void Arrange(int index)
    {
        Child<QComboBox>("ComboBoxArrange")->setCurrentIndex(index);
        Form->BuildScopePanels();
        QTest::qWait(0);
    }
    // The rows in key order: master 1.80, master's link, relay 1.80, base 1.83.
    size_t Row(const std::string& key) const
    {
        for (size_t i = 0; i < Form->Core().SeriesCount(); ++i) {
            std::string at;
            Form->Core().SeriesAt(i, &at);
            if (at == key)
                return i;
        }
        ADD_FAILURE() << key;
        return 0;
    }
    TScopeSeries* Series(const std::string& key) { return Core().SeriesMap.at(key).get(); }
    void Value(const std::string& modemID, uint16_t id, const std::string& value, TDateTime time)
    {
        TMMLogEntry record;
        record.Modem = Core().FindModem(modemID);
        record.Kind = 'M';
        record.KyvID = static_cast<int16_t>(id);
        record.Value = value;
        record.Time = time;
        Core().LastRecordTime = std::max(Core().LastRecordTime, time);
        Core().FirstRecordTime = std::min(Core().FirstRecordTime, time);
        Core().AddGraphValue(record, true);
    }
    QImage GridPicture() const { return Grid->viewport()->grab().toImage(); }
    QRect Cell(size_t row, int column) const { return Grid->visualRect(Grid->model()->index(static_cast<int>(row), column)); }
    std::vector<bool> Visibility()
    {
        std::vector<bool> visible;
        for (size_t i = 0; i < Core().SeriesCount(); ++i)
            visible.push_back(Core().SeriesAt(i)->Visible);
        return visible;
    }

    QTableWidget* Grid = nullptr;
};

TEST_F(TrendGraphsWindow, ThreeArrangementsOfThePanels)
{
    for (int second = 0; second < 30; ++second) {
        Value(kRelay, VoltageKyvId, std::to_string(120 + second % 7), At(29, second * 2));
        Value(kMaster, VoltageKyvId, std::to_string(100 + second % 5), At(29, second * 2 + 1));
        Value(kBase, TemperatureKyvId, std::to_string(20 + second % 3), At(29, second * 2));
    }
    Core().RefreshGraphs();

    // All in one: one panel filling the area, every series on it.
    ASSERT_EQ(Form->GetScopePanels().size(), 1u);
    TScopePanel* all = Form->GetScopePanels()[0];
    EXPECT_EQ(all->objectName(), "Scope0");
    EXPECT_EQ(all->ScopeKey, "ScopeAll");
    EXPECT_EQ(all->Series.size(), 4u);
    EXPECT_EQ(all->height(), Child<QLabel>("Panel4")->contentsRect().height());
    EXPECT_EQ(Child<QLabel>("Panel4")->text(), "");
    SaveWidgetPicture(Form.get(), "vistrel_trend_all_in_one");

    // By identifier: a 200-pixel panel per identifier, in key order of the series.
    Arrange(2);
    ASSERT_EQ(Form->GetScopePanels().size(), 3u);
    std::vector<std::string> keys;
    for (TScopePanel* panel : Form->GetScopePanels()) {
        keys.push_back(panel->ScopeKey);
        EXPECT_EQ(panel->height(), 200);
    }
    EXPECT_EQ(keys, (std::vector<std::string>{"Scope1.80", "Scope1.3086", "Scope1.83"}));
    EXPECT_EQ(Form->GetScopePanels()[0]->Series.size(), 2u);
    EXPECT_EQ(Form->GetScopePanels()[1]->objectName(), "Scope1");
    EXPECT_EQ(Form->GetScopePanels()[0]->UnitText, "V");
    Core().RefreshGraphs();
    SaveWidgetPicture(Form.get(), "vistrel_trend_by_kyvid");

    // By modems: no panel, no text; the grid still lists every series.
    Arrange(1);
    EXPECT_TRUE(Form->GetScopePanels().empty());
    EXPECT_EQ(Child<QLabel>("Panel4")->text(), "");
    EXPECT_EQ(Grid->rowCount(), 4);
    SaveWidgetPicture(Form.get(), "vistrel_trend_by_modems");

    // Back to one: the series kept their points.
    Arrange(0);
    EXPECT_EQ(Form->GetScopePanels()[0]->Series.size(), 4u);
    EXPECT_EQ(Series(kRelay + "1.80")->Count(), 30u);
}

TEST_F(TrendGraphsWindow, GridCellsShowMarkColourAndShortenedTexts)
{
    EXPECT_EQ(Grid->rowCount(), 4);
    Value(kRelay, VoltageKyvId, "125", At(29, 0));
    const size_t row = Row(kRelay + "1.80");
    TScopeSeries* series = Series(kRelay + "1.80");
    Grid->viewport()->update();
    QTest::qWait(0);

    // The check mark's stroke shows in the picture of a visible series, not of a hidden one.
    const QRect mark = Cell(row, 0);
    const auto markPixels = [&] {
        const QImage picture = GridPicture();
        int dark = 0;
        for (int y = mark.top() + 3; y < mark.top() + 10; ++y)
            for (int x = mark.left() + 3; x < mark.left() + 9; ++x)
                dark += qGray(picture.pixel(x, y)) < 80;
        return dark;
    };
    EXPECT_GT(markPixels(), 3);
    Form->DrawGrid1Click(static_cast<int>(row), 0);
    QTest::qWait(0);
    EXPECT_FALSE(series->Visible);
    EXPECT_EQ(markPixels(), 0);
    // Outside the box the picture's own background is left out.
    EXPECT_EQ(GridPicture().pixelColor(mark.left() + 1, mark.top() + 13), QColor(Qt::white));
    // A click elsewhere toggles nothing.
    Form->DrawGrid1Click(static_cast<int>(row), 2);
    EXPECT_FALSE(series->Visible);

    const QRect colour = Cell(row, 1);
    EXPECT_EQ(GridPicture().pixelColor(colour.left() + 5, colour.center().y()), ToQColor(series->GetLineColor()));
    EXPECT_EQ(GridPicture().pixelColor(colour.left() + 1, colour.center().y()), QColor(Qt::black));

    // Texts longer than the cell end in "..".
    const std::string shortened = Form->FitTextToWidth("A modem with a very long name", 60);
    EXPECT_EQ(shortened.substr(shortened.size() - 2), "..");
    EXPECT_LE(QFontMetrics(Grid->font()).horizontalAdvance(QString::fromStdString(shortened.substr(0, shortened.size() - 2))), 55);
    EXPECT_EQ(Form->FitTextToWidth("12.5 V", 200), "12.5 V");
    EXPECT_EQ(Form->FitTextToWidth("", 3), "");
    // The frame is drawn offscreen too: a picture of the page with a hidden series.
    SaveWidgetPicture(Grid, "vistrel_trend_grid");
}

TEST_F(TrendGraphsWindow, RowSelectionAndThePopupsStyles)
{
    TScopeSeries* first = Core().SeriesAt(0);
    TScopeSeries* second = Core().SeriesAt(1);
    Grid->setCurrentCell(0, 2);
    EXPECT_EQ(Form->GetSelectedSeries(), first);
    EXPECT_EQ(first->GetLineWidth(), 3u);
    Grid->setCurrentCell(1, 2);
    EXPECT_EQ(Form->GetSelectedSeries(), second);
    EXPECT_EQ(first->GetLineWidth(), 1u);
    EXPECT_EQ(second->GetLineWidth(), 3u);

    const auto action = [this](const char* name) { return Child<QAction>(name); };
    Form->PopupMenuLineStylePopup();
    EXPECT_TRUE(action("Line1")->isChecked());
    EXPECT_TRUE(action("Dots")->isChecked());
    const struct {
        const char* item;
        _SeriesStyle style;
    } styles[] = {{"FlatLine1", ssFLAT_LINE}, {"SmallBar1", ssSMALL_BAR}, {"Line1", ssLINE}};
    for (const auto& s : styles) {
        action(s.item)->trigger();
        EXPECT_EQ(second->Style, s.style) << s.item;
        Form->PopupMenuLineStylePopup();
        EXPECT_TRUE(action(s.item)->isChecked()) << s.item;
    }
    Form->WideBar1Click();
    EXPECT_EQ(second->Style, ssWIDE_BAR);
    Form->PopupMenuLineStylePopup();
    EXPECT_TRUE(action("Line1")->isChecked());

    action("Dots")->trigger();
    EXPECT_FALSE(second->GetShowDots());
    Form->PopupMenuLineStylePopup();
    EXPECT_FALSE(action("Dots")->isChecked());
    action("Dots")->trigger();
    EXPECT_TRUE(second->GetShowDots());
    EXPECT_EQ(first->Style, ssLINE);

    // The colour dialog, answered by the test: taken when confirmed, not when cancelled.
    TColor offered = 0;
    bool confirm = true;
    Form->ChooseColor = [&](TColor& color) {
        offered = color;
        color = RGBToColor(10, 200, 30);
        return confirm;
    };
    const TColor before = second->GetLineColor();
    action("Color1")->trigger();
    EXPECT_EQ(offered, before);
    EXPECT_EQ(second->GetLineColor(), RGBToColor(10, 200, 30));
    EXPECT_EQ(second->GetHiliteColor(), RGBToColor(10, 200, 30));
    confirm = false;
    second->SetLineColor(clBlue);
    action("Color1")->trigger();
    EXPECT_EQ(second->GetLineColor(), clBlue);

    // A row without a series changes nothing.
    Grid->setCurrentCell(-1, -1);
    EXPECT_EQ(Form->GetSelectedSeries(), nullptr);
    EXPECT_EQ(second->GetLineWidth(), 1u);
    const _SeriesStyle style = second->Style;
    action("FlatLine1")->trigger();
    EXPECT_EQ(second->Style, style);
}

TEST_F(TrendGraphsWindow, SelectionButtons)
{
    const auto click = [this](const char* name) { Child<QPushButton>(name)->click(); };
    click("None");
    EXPECT_EQ(Visibility(), (std::vector<bool>{false, false, false, false}));
    click("ButtonAll");
    EXPECT_EQ(Visibility(), (std::vector<bool>{true, true, true, true}));

    // Rows: master 1.80, master's link, relay 1.80, base 1.83.
    click("None");
    Grid->setCurrentCell(static_cast<int>(Row(kRelay + "1.80")), 2);
    click("ButtonSameID");
    EXPECT_EQ(Visibility(), (std::vector<bool>{true, false, true, false}));
    click("None");
    Grid->setCurrentCell(static_cast<int>(Row(kMaster + "1.80")), 2);
    click("ButtonSameModem");
    EXPECT_EQ(Visibility(), (std::vector<bool>{true, true, false, false}));

    // On no row: the series of no target modem (none here), and of no identifier.
    click("None");
    Grid->setCurrentCell(-1, -1);
    click("ButtonSameModem");
    click("ButtonSameID");
    EXPECT_EQ(Visibility(), (std::vector<bool>{false, false, false, false}));
}

TEST_F(TrendGraphsWindow, ViewLengthsPickersAndAutoscroll)
{
    Arrange(2);
    // The newest record belongs to the series of the smallest key.
    Value(kRelay, VoltageKyvId, "125", At(10, 0));
    Value(kBase, TemperatureKyvId, "21", At(20, 0));
    Value(kRelay, VoltageKyvId, "126", At(15, 0));
    Core().LastRecordTime = At(15, 0);
    Core().RefreshGraphs();
    for (TScopePanel* panel : Form->GetScopePanels())
        EXPECT_DOUBLE_EQ(panel->EndTime, At(15, 0));
    EXPECT_EQ(Child<QTimeEdit>("TimePicker")->time(), QTime(10, 15, 0));
    EXPECT_EQ(Child<QDateEdit>("DatePicker")->date(), QDate(2026, 3, 14));

    auto* lengths = Child<QComboBox>("ComboBoxViewLength");
    const int minutes[] = {0, 1, 5, 30, 60, 300, 1440, 10080, 43200, 525600};
    for (int index = 9; index >= 0; --index) {
        lengths->setCurrentIndex(index);
        Form->ComboBoxViewLengthSelect();
        for (TScopePanel* panel : Form->GetScopePanels()) {
            EXPECT_EQ(panel->FitAll, index == 0);
            if (index == 0) {
                EXPECT_DOUBLE_EQ(panel->StartTime, At(10, 0));
                EXPECT_DOUBLE_EQ(panel->EndTime, At(20, 0));
            } else {
                EXPECT_NEAR(panel->EndTime - panel->StartTime, minutes[index] * kMinute, 1e-9) << index;
            }
        }
        EXPECT_EQ(Child<QTimeEdit>("TimePicker")->isEnabled(), index != 0);
    }
    EXPECT_EQ(Child<QTimeEdit>("TimePicker")->time(), QTime(10, 20, 0));

    // A picker change: autoscroll off, every window keeps its length and ends there.
    lengths->setCurrentIndex(4);
    Form->ComboBoxViewLengthSelect();
    Child<QTimeEdit>("TimePicker")->setTime(QTime(11, 0, 0));
    EXPECT_FALSE(Child<QCheckBox>("CheckBoxAutoscroll")->isChecked());
    for (TScopePanel* panel : Form->GetScopePanels()) {
        EXPECT_NEAR(panel->EndTime, EncodeDate(2026, 3, 14) + EncodeTime(11, 0, 0, 0), kSecond / 10);
        EXPECT_NEAR(panel->EndTime - panel->StartTime, 60 * kMinute, 1e-9);
    }
    // Without autoscroll new values do not move the windows; switched on, they end now.
    Value(kRelay, VoltageKyvId, "127", At(25, 0));
    Core().RefreshGraphs();
    EXPECT_NEAR(Form->GetScopePanels()[0]->EndTime, EncodeDate(2026, 3, 14) + EncodeTime(11, 0, 0, 0), kSecond / 10);
    Child<QCheckBox>("CheckBoxAutoscroll")->click();
    for (TScopePanel* panel : Form->GetScopePanels())
        EXPECT_DOUBLE_EQ(panel->EndTime, At(30, 0));

    // New panels start with their own 5-minute windows whatever the list shows.
    Arrange(0);
    EXPECT_NEAR(Form->GetScopePanels()[0]->EndTime - Form->GetScopePanels()[0]->StartTime, 5 * kMinute, 1e-9);
}

TEST_F(TrendGraphsWindow, FitAllWithoutRecordsKeepsTheWindows)
{
    TScopePanel* panel = Form->GetScopePanels()[0];
    const TDateTime start = panel->StartTime;
    const TDateTime end = panel->EndTime;
    Child<QComboBox>("ComboBoxViewLength")->setCurrentIndex(0);
    Form->ComboBoxViewLengthSelect();
    EXPECT_TRUE(panel->FitAll);
    EXPECT_EQ(panel->StartTime, start);
    EXPECT_EQ(panel->EndTime, end);
}

TEST_F(TrendGraphsWindow, DoubleClickHalvesTheWindowAtTheClickedTime)
{
    Arrange(2);
    TScopePanel* panel = Form->GetScopePanels()[1];
    panel->EndTime = At(10, 0);
    panel->StartTime = At(0, 0);
    panel->ForcePaint();
    const int middle = panel->i32DateToX(At(5, 0));
    const TDateTime clicked = panel->XToDate(middle);
    QTest::mouseDClick(panel, Qt::LeftButton, {}, QPoint(middle, 100));
    EXPECT_NEAR(panel->StartTime, clicked, kSecond / 100);
    EXPECT_NEAR(panel->EndTime, clicked + 5 * kMinute, kSecond / 100);
    // The other panels keep theirs.
    EXPECT_NEAR(Form->GetScopePanels()[0]->EndTime - Form->GetScopePanels()[0]->StartTime, 5 * kMinute, 1e-9);

    // The cursor label converts with the panel under the mouse, not the first one.
    QMouseEvent move(QEvent::MouseMove, QPointF(middle, 100), panel->mapToGlobal(QPointF(middle, 100)), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(panel, &move);
    const std::string expected =
        "X: " + DateTimeToStr(panel->XToDate(middle)) + " Y: ";
    const std::string label = Child<QLabel>("LabelCursor")->text().toStdString();
    EXPECT_EQ(label.substr(0, expected.size()), expected);
    EXPECT_NE(Form->GetScopePanels()[0]->XToDate(middle), panel->XToDate(middle));

    // Crosshairs follow the box on every panel.
    Child<QCheckBox>("CheckBoxCursor")->click();
    for (TScopePanel* each : Form->GetScopePanels())
        EXPECT_TRUE(each->CursorEnabled);
    Arrange(0);
    EXPECT_TRUE(Form->GetScopePanels()[0]->CursorEnabled);
}

TEST_F(TrendGraphsWindow, PanelColoursFromTheColourDialog)
{
    Arrange(2);
    Form->ScopeUpdate();
    EXPECT_TRUE(Child<QAction>("MenuBGColor")->isEnabled());
    // The real dialog, answered as it appears.
    ModalDriver driver;
    driver.Then([](QWidget* window) {
        auto* dialog = qobject_cast<QColorDialog*>(window);
        ASSERT_NE(dialog, nullptr);
        dialog->setCurrentColor(QColor(0, 0, 96));
        dialog->accept();
    });
    Child<QAction>("MenuBGColor")->trigger();
    EXPECT_EQ(driver.Unexpected(), 0);
    for (TScopePanel* panel : Form->GetScopePanels())
        EXPECT_EQ(panel->BackgroundColor(), RGBToColor(0, 0, 96));

    Form->ChooseColor = [](TColor& color) {
        color = clLime;
        return true;
    };
    Child<QAction>("MenuGridColor")->trigger();
    Child<QAction>("ScopeText")->trigger();
    for (TScopePanel* panel : Form->GetScopePanels()) {
        EXPECT_EQ(panel->GridColor(), clLime);
        EXPECT_EQ(panel->TextColor(), clLime);
    }
    Arrange(1);
    Form->ScopeUpdate();
    EXPECT_FALSE(Child<QAction>("MenuBGColor")->isEnabled());
}

TEST_F(TrendGraphsWindow, EveryValueShowsWholeOrEndsInTwoPointsAtTheDefaultWidth)
{
    // A link's value names its partner: wider than the grid has room for.
    TMMLogEntry link;
    link.Modem = Core().FindModem(kMaster);
    link.OtherModem = Core().FindModem(kRelay);
    link.Partner = "12";
    link.Kind = 'M';
    link.KyvID = static_cast<int16_t>(LinkRssiKyvId);
    link.Value = "-84 dBm, From 12";
    link.Time = At(29, 0);
    Core().AddGraphValue(link, true);
    Value(kRelay, VoltageKyvId, "12.45", At(29, 1));
    Value(kBase, TemperatureKyvId, "-40.5", At(29, 2));
    Core().LastRecordTime = At(29, 2);
    Core().RefreshGraphs();
    QTest::qWait(0);
    ASSERT_EQ(Grid->width(), 185);

    // The text each value cell draws, from 1 pixel into the cell, against what the viewport shows.
    const QFontMetrics metrics(Grid->font());
    const int shownRight = Grid->viewport()->width();
    int cut = 0;
    for (size_t row = 0; row < Core().SeriesCount(); ++row) {
        std::string key;
        Core().SeriesAt(row, &key);
        const std::string value = Core().StatusList[key].ValueText();
        const QRect cell = Cell(row, 4);
        const std::string drawn = Form->FitTextToWidth(value, cell.width());
        const int drawnRight = cell.left() + 1 + metrics.horizontalAdvance(QString::fromLatin1(drawn.c_str()));
        EXPECT_LE(drawnRight, shownRight) << key << ": " << drawn;
        if (drawn != value) {
            ++cut;
            EXPECT_EQ(drawn.substr(drawn.size() - 2), "..") << key;
            EXPECT_EQ(value.rfind(drawn.substr(0, drawn.size() - 2), 0), 0u) << key;
        }
    }
    EXPECT_EQ(cut, 1) << "the link's value alone is too wide";
    SaveWidgetPicture(Grid, "vistrel_trend_grid_default_width");

    // Widened by the splitter, the grid shows the whole value.
    auto* splitter = Child<QSplitter>("Splitter2");
    QSplitterHandle* handle = splitter->handle(1);
    const QPoint grip = handle->rect().center();
    QTest::mousePress(handle, Qt::LeftButton, Qt::NoModifier, grip);
    QTest::mouseMove(handle, grip + QPoint(120, 0));
    QTest::mouseRelease(handle, Qt::LeftButton, Qt::NoModifier, grip + QPoint(120, 0));
    QTest::qWait(0);
    ASSERT_GT(Grid->width(), 185 + 60);
    const size_t linkRow = Row(kMaster + "linkaddr12");
    const std::string value = Core().StatusList[kMaster + "linkaddr12"].ValueText();
    EXPECT_EQ(Form->FitTextToWidth(value, Cell(linkRow, 4).width()), value);
    EXPECT_LE(Cell(linkRow, 4).right(), Grid->viewport()->width());
}

TEST_F(TrendGraphsWindow, PanelsByIdentifierDrawAtOnceAndTheGridShowsValuesWhole)
{
    Value(kRelay, VoltageKyvId, "12.45", At(29, 0));
    Value(kMaster, VoltageKyvId, "-87.125", At(29, 1));
    Value(kBase, TemperatureKyvId, "-40.5", At(29, 2));
    Core().RefreshGraphs();
    QTest::qWait(0);

    // The value column fits every value at the grid's first width.
    for (size_t row = 0; row < Core().SeriesCount(); ++row) {
        std::string key;
        Core().SeriesAt(row, &key);
        const std::string value = Core().StatusList[key].ValueText();
        EXPECT_EQ(Form->FitTextToWidth(value, Grid->columnWidth(4)), value) << key;
    }
    SaveWidgetPicture(Grid, "vistrel_trend_grid_values");

    // Chosen from the list, the panels by identifier show their grids before anything else
    // paints them.
    QComboBox* arrange = Child<QComboBox>("ComboBoxArrange");
    arrange->setCurrentIndex(2);
    emit arrange->activated(2);
    QTest::qWait(0);
    ASSERT_EQ(Form->GetScopePanels().size(), 3u);
    for (TScopePanel* panel : Form->GetScopePanels()) {
        const QImage picture = panel->grab().toImage();
        int drawn = 0;
        for (int y = 0; y < picture.height(); y += 2)
            for (int x = 0; x < picture.width(); x += 2)
                drawn += (picture.pixel(x, y) & 0xFFFFFF) != 0;
        EXPECT_GT(drawn, 100) << panel->ScopeKey;
    }
    SaveWidgetPicture(Form.get(), "vistrel_trend_by_kyvid_at_once");
}

} // namespace

