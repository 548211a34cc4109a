// The modem view's rows and grid on a modem of the model: which parameters are listed and in
// what order, selection, categories and the in-place editors, driven by clicks and keys.
#include "FrameModemView.h"

#include "FormSetupMain.h"
#include "Latin1.h"
#include "MModem.h"
#include "MNetwork.h"
#include "MProperty.h"
#include "MSystem.h"
#include "ModemGridDelegate.h"
#include "support/RalmoFixture.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QToolButton>
#include <QScrollBar>
#include <QStyleOption>
#include <QTableView>

#include <algorithm>
#include <functional>
#include <set>

namespace {

// The level takes the top four bits and the number the low twelve, so Id(1, 256) is 0x1100. A
// number must stay below 4096, or it spills into the level; 3090 still fits.
constexpr uint16_t Id(int level, int number) { return static_cast<uint16_t>((level << 12) | number); }

const uint16_t kTxFrequency = Id(1, 256);
const uint16_t kTxPower = Id(1, 267);
const uint16_t kFec = Id(1, 270);
const uint16_t kAddress = Id(1, 398);
const uint16_t kRouteCount = Id(1, 400);
const uint16_t kPort1Rate = Id(1, 514);
const uint16_t kSerialNumber = Id(1, 652);
const uint16_t kModemName = Id(1, 769);
// Outside a service mode this one and the packet filter and reset below stay unlisted, whatever
// levels are chosen, because their categories are kept back.
const uint16_t kParameterCount = Id(0, 1);
const uint16_t kPacketFilter = Id(1, 3000);
const uint16_t kReset = Id(1, 3090);
// Shares its number, 261, with the hardware type below. Just the level tells them apart: 5 is
// listed by MenuMaintenance, 9 by MenuFactory.
const uint16_t kChannelSpacing = Id(5, 261);
const uint16_t kHardwareType = Id(9, 261);
const uint16_t kLevelTwo = Id(2, 256);

// Puts a modem with a known set of parameters into a shown view and drives that view with real
// mouse and key events. Grid rows in the helpers count from 1 because row 0 is the header, so list
// index 0 is grid row 1 and model row 0.
class ModemViewTest : public RalmoTest {
protected:
    // Gives a test the seven default parameters. A test that needs others calls Prepare again,
    // which replaces both the modem and the view.
    void SetUp() override
    {
        RalmoTest::SetUp();
        Prepare();
    }
    // The view goes first, while the modem it shows is still there.
    void TearDown() override
    {
        View.reset();
        RalmoTest::TearDown();
    }

    // A modem holding just the given parameters, in a view of its own.
    void Prepare(const std::vector<uint16_t>& ids = {kTxFrequency, kTxPower, kFec, kAddress, kPort1Rate,
                                                      kSerialNumber, kModemName})
    {
        // On a repeated call the old view must be gone before its modem is replaced.
        View.reset();
        TMNetwork& network = AddNetwork("North", 1);
        Modem = network.GetModem(0);
        // After this the property list is empty, and GetProperty adds a parameter when asked for
        // it. Asking for an id is therefore enough to make the modem hold it, which is why tests
        // of absence use HasProperty instead.
        Modem->GetProperties().Clear();
        for (uint16_t id : ids)
            Modem->GetProperty(id)->LoadValue(id == kAddress ? "7" : "");
        View = std::make_unique<TMModemView>();
        View->resize(760, 520);
        // The page must be current and the view shown, because Qt's isVisible() is false for a
        // child of a hidden page and the checks on editors and buttons would mean nothing.
        View->PageControl1->setCurrentWidget(View->TabSheetAdvanced);
        View->show();
        View->SetSubject(Modem->GetID());
    }

    // Row names in listed order, category rows included. A closed category carries "(Hidden)" in
    // its name, so the text to look for depends on its state.
    std::vector<std::string> Names() const
    {
        std::vector<std::string> names;
        for (const TMPropertyInfo& row : View->GetRows())
            names.push_back(row.Name);
        return names;
    }
    bool Listed(uint16_t id) const
    {
        const auto& rows = View->GetRows();
        return std::any_of(rows.begin(), rows.end(), [id](const TMPropertyInfo& row) { return row.Identifier == id; });
    }
    // Returns -1 when the parameter is not listed, for instance because its level is off or its
    // category is closed.
    int GridRowOf(uint16_t id) const
    {
        const auto& rows = View->GetRows();
        for (size_t index = 0; index < rows.size(); ++index)
            if (rows[index].Identifier == id)
                return static_cast<int>(index) + 1;
        return -1;
    }
    int GridRowNamed(const std::string& name) const
    {
        const std::vector<std::string> names = Names();
        const auto found = std::find(names.begin(), names.end(), name);
        return found == names.end() ? -1 : static_cast<int>(found - names.begin()) + 1;
    }
    // The parameter must be listed: a row of -1 would index far outside the rows.
    bool Selected(uint16_t id) const { return View->GetRows()[static_cast<size_t>(GridRowOf(id) - 1)].Selected; }
    // Triggers the action as a menu click would, since setChecked() would not emit triggered(). A
    // switch already in the wanted state is left alone, because a trigger would flip it.
    void Check(QAction* item, bool checked)
    {
        if (item->isChecked() != checked)
            item->trigger();
    }
    // The position counts the columns now shown, so it shifts when a column is switched off;
    // GridPositionOf translates a gc constant into it. Scrolling ends an open editor and writes
    // its text, so the grid scrolls just when the cell is not wholly in view.
    void Click(int position, int gridRow, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTableView* grid = View->DrawGrid1;
        const QModelIndex cell = grid->model()->index(gridRow - 1, position);
        if (!grid->viewport()->rect().contains(grid->visualRect(cell)))
            grid->scrollTo(cell);
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, modifiers, grid->visualRect(cell).center());
    }
    // The Value column must be switched on, as GridPositionOf gives -1 for a hidden one.
    void ClickValue(uint16_t id, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        Click(View->GridPositionOf(gcValue), GridRowOf(id), modifiers);
    }
    // Presses five pixels inside the section's left edge, which keeps off the border and still
    // hits a wide section whose middle is out of view.
    void ClickHeader(int logicalColumn)
    {
        QHeaderView* header = View->DrawGrid1->horizontalHeader();
        const int position = View->GridPositionOf(logicalColumn);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier,
                          QPoint(header->sectionViewportPosition(position) + 5, header->height() / 2));
    }
    // Selects the row by its name, then clicks its value: the editor opens.
    void OpenEditorOn(uint16_t id)
    {
        // Starts from a state with no editor, so neither click below can end an earlier edit.
        // Position 0 has to be the Name column. A read-only value opens nothing, so callers check
        // that the editor is visible.
        View->CloseEditors();
        Click(0, GridRowOf(id));
        ClickValue(id);
    }

    // Points to the first modem of the network Prepare added last. A property pointer taken from
    // it should not be kept across another Prepare.
    TMModem* Modem = nullptr;
    std::unique_ptr<TMModemView> View;
};

TEST_F(ModemViewTest, ElevenCategoryRowsWhateverTheModemHolds)
{
    // The braces pass an empty list; they do not select the default argument with its seven
    // parameters.
    Prepare({});
    ASSERT_EQ(View->GetRows().size(), 11u);
    EXPECT_EQ(Names(), (std::vector<std::string>{"Radio Settings", "Protocol & Network Settings", "Port Settings",
                                                 "Diagnostics Settings", "Additional Setup", "Routing Tables",
                                                 "Packet Filters", "Commands (Hidden)", "Counters", "Identifiers",
                                                 "Calibration"}));
    // Eleven category rows and the header.
    EXPECT_EQ(View->GridRowCount(), 12);
    // The modem's name is a parameter: with no level chosen, nothing is listed.
    Check(View->Categories1, false);
    Check(View->MenuUser, false);
    EXPECT_TRUE(View->GetRows().empty()) << testing::PrintToString(Names());
    // An empty list still leaves one blank row below the header, hence 2 here and 1 in the model,
    // which does not count the header.
    EXPECT_EQ(View->GridRowCount(), 2);
    EXPECT_EQ(View->DrawGrid1->model()->rowCount(), 1);
}

// Two conditions have to hold for a row: its level is chosen, and its category is open and offered
// in the current mode. The ids are picked so that each of them fails a different way at first.
TEST_F(ModemViewTest, LevelsAndServiceModesDecideWhatIsListed)
{
    const std::vector<uint16_t> ids = {kTxFrequency, kParameterCount, kPacketFilter, kReset,
                                       kChannelSpacing, kHardwareType, kLevelTwo};
    Prepare(ids);
    EXPECT_TRUE(Listed(kTxFrequency));
    for (uint16_t hidden : {kParameterCount, kPacketFilter, kReset, kChannelSpacing, kHardwareType, kLevelTwo})
        EXPECT_FALSE(Listed(hidden)) << std::hex << hidden;
    // The levels add up: level 5 appears here and level 9 with the next switch, while level 2
    // belongs to neither and stays out.
    Check(View->MenuMaintenance, true);
    EXPECT_TRUE(Listed(kChannelSpacing));
    EXPECT_FALSE(Listed(kHardwareType));
    Check(View->MenuFactory, true);
    EXPECT_TRUE(Listed(kHardwareType));
    EXPECT_FALSE(Listed(kLevelTwo));

    // A service mode lists the categories kept out of normal use; "Commands" stays closed.
    CreateForms("brostelquin");
    // Prepare comes after CreateForms so that the checks run on a view built in the new mode.
    Prepare(ids);
    EXPECT_TRUE(Listed(kParameterCount));
    EXPECT_TRUE(Listed(kPacketFilter));
    EXPECT_FALSE(Listed(kReset));
    EXPECT_TRUE(View->PanelMaintenance->isVisible());
    EXPECT_FALSE(View->CheckBoxSendFactory->isVisible());
    // A click on a category's name opens it. Its rows join the list and the name loses "(Hidden)",
    // so the lookup below uses the plain name.
    Click(0, GridRowNamed("Commands (Hidden)"));
    EXPECT_TRUE(Listed(kReset));
    EXPECT_GT(GridRowNamed("Commands"), 0);
}

TEST_F(ModemViewTest, SourceRoutesUpToTheRouteCount)
{
    Prepare({kRouteCount, Id(1, 2050), Id(1, 2051)});
    // With a count of 3, number 2050 is the last route still listed and 2051 the first one left
    // out.
    Modem->GetProperty(kRouteCount)->SetValue("3");
    // The value was set on the model directly and not through the grid, so the rows are rebuilt
    // before they are read.
    View->MakePropertyList();
    EXPECT_TRUE(Listed(Id(1, 2050)));
    EXPECT_FALSE(Listed(Id(1, 2051)));
    // Without a route count every route row is listed; the view adds no parameter for it.
    Prepare({Id(1, 2050), Id(1, 2051)});
    EXPECT_TRUE(Listed(Id(1, 2051)));
    // GetProperty would add the very parameter whose absence is checked.
    EXPECT_FALSE(Modem->GetProperties().HasProperty(kRouteCount));
}

TEST_F(ModemViewTest, SortingByNameAndById)
{
    // Without category rows the names form a single sorted run.
    Check(View->Categories1, false);
    const std::vector<std::string> descending = Names();
    // A list of one or two names could look sorted by chance.
    ASSERT_GE(descending.size(), 3u);
    EXPECT_TRUE(std::is_sorted(descending.rbegin(), descending.rend())) << "Z comes before A at first";
    ClickHeader(gcName);
    const std::vector<std::string> ascending = Names();
    EXPECT_TRUE(std::is_sorted(ascending.begin(), ascending.end()));
    ClickHeader(gcName);
    EXPECT_EQ(Names(), descending);

    // The ID column sorts by number alone: 1.398 and 9.398 share a key.
    Prepare({kAddress, Id(9, 398), kTxFrequency, kModemName});
    // Level 9 has to be chosen, or 9.398 would not be listed.
    Check(View->MenuFactory, true);
    Check(View->Categories1, false);
    // The column must be shown before its header can be clicked.
    Check(View->ColumnItems[gcID], true);
    ClickHeader(gcID);
    // The sort is static, shared between views, so it is read from the class and not from this
    // view.
    EXPECT_EQ(TMModemView::SharedSort().Column, gcID);
    EXPECT_FALSE(TMModemView::SharedSort().Ascending);
    // The basic settings page reads a few more settings of the modem; only the prepared ones count.
    const std::set<std::string> prepared = {"1.769", "1.398", "9.398", "1.256"};
    std::vector<std::string> ids;
    for (const TMPropertyInfo& row : View->GetRows()) {
        const std::string id = PropertyCellText(row, gcID);
        if (prepared.count(id) > 0)
            ids.push_back(id);
    }
    // Descending by number gives 769, then 398 twice, then 256. Comparing the level first would
    // put 9.398 on top. The two equal keys may come in either order.
    ASSERT_EQ(ids.size(), 4u);
    EXPECT_EQ(ids[0], "1.769");
    EXPECT_TRUE((ids[1] == "1.398" && ids[2] == "9.398") || (ids[1] == "9.398" && ids[2] == "1.398"));
    EXPECT_EQ(ids[3], "1.256");
}

TEST_F(ModemViewTest, ClickCtrlAndShiftSelection)
{
    // A first click selects the row without opening the editor.
    ClickValue(kTxPower);
    EXPECT_TRUE(Selected(kTxPower));
    EXPECT_FALSE(View->MaskEdit1->isVisible());
    // Ctrl toggles one row and leaves the others as they are, so the second Ctrl click takes back
    // just this one.
    Click(0, GridRowOf(kFec), Qt::ControlModifier);
    EXPECT_TRUE(Selected(kTxPower) && Selected(kFec));
    Click(0, GridRowOf(kFec), Qt::ControlModifier);
    EXPECT_FALSE(Selected(kFec));
    EXPECT_TRUE(Selected(kTxPower));

    // From a radio setting to a port setting: both categories' parameters, no category row.
    ClickValue(kTxFrequency);
    ClickValue(kPort1Rate, Qt::ShiftModifier);
    int selectedCount = 0;
    for (const TMPropertyInfo& row : View->GetRows()) {
        EXPECT_FALSE(row.CategoryRow && row.Selected);
        selectedCount += row.Selected ? 1 : 0;
    }
    const int first = GridRowOf(kTxFrequency);
    const int last = GridRowOf(kPort1Rate);
    // Category rows have no Property, so this counts the parameters from first to last, both ends
    // included. An equal count shows that no parameter in the range was missed and none outside it
    // was added.
    int parameterRows = 0;
    for (int row = first; row <= last; ++row)
        parameterRows += View->GetRows()[static_cast<size_t>(row - 1)].Property != nullptr ? 1 : 0;
    EXPECT_EQ(selectedCount, parameterRows);
    EXPECT_TRUE(Selected(kAddress)) << "the protocol settings lie between";
}

// The first click on a row selects it and a second click on the value opens the editor, provided
// the value can be written. EditedProperty() stays null while nothing is edited.
TEST_F(ModemViewTest, TheEditorOpensOnlyOnASelectedCurrentWritableValue)
{
    ClickValue(kSerialNumber);
    ClickValue(kSerialNumber);
    EXPECT_FALSE(View->MaskEdit1->isVisible()) << "read-only";
    EXPECT_EQ(View->EditedProperty(), nullptr);
    ClickValue(kModemName);
    EXPECT_FALSE(View->MaskEdit1->isVisible()) << "the first click selects";
    ClickValue(kModemName);
    EXPECT_TRUE(View->MaskEdit1->isVisible());
    EXPECT_EQ(View->EditedProperty(), Modem->GetProperty(kModemName));
}

// Runs one edit per way of ending it. Enter and scrolling write the text; Esc and a click on
// another cell discard it. Whichever way it ends, the editor is gone afterwards.
TEST_F(ModemViewTest, EscEnterScrollingAndAnotherCell)
{
    struct Case {
        const char* what;
        std::function<void()> end;
        bool written;
    };
    const std::vector<Case> cases = {
        {"Esc", [this] { QTest::keyClick(View->MaskEdit1, Qt::Key_Escape); }, false},
        {"Enter", [this] { QTest::keyClick(View->MaskEdit1, Qt::Key_Return); }, true},
        {"scrolling",
         [this] {
             // The bar has to move for the edit to end, so at the bottom it jumps back to the top
             // instead of trying one more step.
             QScrollBar* bar = View->DrawGrid1->verticalScrollBar();
             bar->setValue(bar->value() == bar->maximum() ? bar->minimum() : bar->value() + 1);
         },
         true},
        {"another cell", [this] { Click(0, GridRowOf(kModemName)); }, false},
    };
    for (const Case& c : cases) {
        // A low view leaves rows out of sight and so gives the scroll bar a range to move in.
        View->resize(760, 200);
        Modem->GetProperty(kModemName)->LoadValue("Alpha");
        OpenEditorOn(kModemName);
        ASSERT_TRUE(View->MaskEdit1->isVisible()) << c.what;
        // Selects the old text so that the typing replaces "Alpha" instead of adding to it.
        QTest::keyClick(View->MaskEdit1, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(View->MaskEdit1, "Bravo");
        c.end();
        EXPECT_EQ(Modem->GetProperty(kModemName)->GetValue(), c.written ? "Bravo" : "Alpha") << c.what;
        EXPECT_FALSE(View->MaskEdit1->isVisible()) << c.what;
        EXPECT_EQ(Modem->GetProperty(kModemName)->IsSyncNeeded(), c.written) << c.what;
        // Clears the mark left by a written case, so the next case sees just its own effect.
        Modem->GetProperty(kModemName)->SetSyncNeeded(false);
    }
}

TEST_F(ModemViewTest, ARefusedValueKeepsTheOldOneAndTheHintSaysWhy)
{
    Modem->GetProperty(kTxFrequency)->LoadValue("438000000");
    OpenEditorOn(kTxFrequency);
    ASSERT_TRUE(View->MaskEdit1->isVisible());
    // setText() does not pass through the key handling, so the word reaches the editor whole and
    // the refusal tested is the one on Enter.
    View->MaskEdit1->setText("loud");
    QTest::keyClick(View->MaskEdit1, Qt::Key_Return);
    EXPECT_EQ(Modem->GetProperty(kTxFrequency)->GetValue(), "438000000");
    EXPECT_FALSE(Modem->GetProperty(kTxFrequency)->IsSyncNeeded());
    const std::string hint = ToStdString(View->DrawGrid1->toolTip());
    EXPECT_FALSE(hint.empty());
    EXPECT_NE(hint, "438000000") << "the hint gives the reason, not the cell";
}

// Two barriers are checked apart: what the keys let into the editor (shown) and what Enter accepts
// (stored). Starting from 7, the values 0, 65535 and 71234 can be typed but leave 7 in place.
TEST_F(ModemViewTest, TheAddressTakesUpToFiveDecimalDigitsWithinItsRange)
{
    struct Case {
        const char* typed;
        bool selectAllFirst;
        const char* shown;
        const char* stored;
    };
    const std::vector<Case> cases = {
        {"1A2", false, "712", "712"},        // a letter is refused
        {"123456", false, "71234", "7"},     // five digits at most; 71234 lies beyond 65534
        {"9", true, "9", "9"},               // typing over the selection
        {"65535", true, "65535", "7"},       // the top address is not a modem's
        {"0", true, "0", "7"},
    };
    for (const Case& c : cases) {
        Modem->GetProperty(kAddress)->LoadValue("7");
        OpenEditorOn(kAddress);
        ASSERT_TRUE(View->MaskEdit1->isVisible()) << c.typed;
        // Puts the cursor behind the 7 with nothing selected, so that typed digits are appended
        // whatever selection the editor opened with.
        View->MaskEdit1->end(false);
        // Without the selection, typing 65535 would give 76553, cut at five digits, and the top
        // address would not be tested.
        if (c.selectAllFirst)
            View->MaskEdit1->selectAll();
        QTest::keyClicks(View->MaskEdit1, c.typed);
        EXPECT_EQ(ToStdString(View->MaskEdit1->text()), c.shown) << c.typed;
        QTest::keyClick(View->MaskEdit1, Qt::Key_Return);
        EXPECT_EQ(Modem->GetProperty(kAddress)->GetValue(), c.stored) << c.typed;
    }
}

// The list of a choice cell is driven as a person does, through the popup's own view: Qt closes
// the list before it takes the chosen item, and the choice must still reach the property.
TEST_F(ModemViewTest, AChoiceFromTheListIsWrittenHoweverItWasPicked)
{
    // The pick function gets the open list and the row to aim at; written says whether that row's
    // text must reach the property.
    struct Case {
        const char* what;
        std::function<void(QAbstractItemView& list, int target)> pick;
        bool written;
    };
    // Walks the highlight from the current row to the target one key at a time. From row 0 to row
    // 2 that is two Down keys; when both are equal no key is sent.
    const auto keyTo = [](QAbstractItemView& list, int target) {
        const int from = list.currentIndex().row();
        for (int step = from; step != target; step += target > from ? 1 : -1)
            QTest::keyClick(&list, target > from ? Qt::Key_Down : Qt::Key_Up);
    };
    const std::vector<Case> cases = {
        {"a click on the item",
         [](QAbstractItemView& list, int target) {
             QTest::mouseClick(list.viewport(), Qt::LeftButton, Qt::NoModifier,
                               list.visualRect(list.model()->index(target, 0)).center());
         },
         true},
        {"arrow keys and Return",
         [&](QAbstractItemView& list, int target) {
             keyTo(list, target);
             QTest::keyClick(&list, Qt::Key_Return);
         },
         true},
        {"arrow keys and Escape",
         [&](QAbstractItemView& list, int target) {
             // The highlight already stands on the target here, so this shows that moving it is
             // not yet a choice.
             keyTo(list, target);
             QTest::keyClick(&list, Qt::Key_Escape);
         },
         false},
        // Qt hands a press outside an open list to the list's window, which closes it.
        {"arrow keys and a click outside the list",
         [&](QAbstractItemView& list, int target) {
             keyTo(list, target);
             QTest::mouseClick(list.window(), Qt::LeftButton, Qt::NoModifier, QPoint(-20, -20));
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TMProperty* rate = Modem->GetProperty(kPort1Rate);
        // Starts from the first choice, so that row 2 is a real change and the arrow keys have a
        // way to go.
        rate->LoadValue(rate->GetChoices()[0]);
        rate->SetSyncNeeded(false);
        OpenEditorOn(kPort1Rate);
        ASSERT_TRUE(View->ComboBox1->isVisible());
        QAbstractItemView* list = View->ComboBox1->view();
        ASSERT_TRUE(list->window()->isVisible()) << "the list opens with the editor";
        // Row 2, the target below, needs at least three entries.
        ASSERT_GE(list->model()->rowCount(), 3);
        const std::string before = rate->GetValue();
        const int target = 2;
        const std::string chosen = ToStdString(View->ComboBox1->itemText(target));
        // If both texts were equal, a written and a discarded choice could not be told apart.
        ASSERT_NE(chosen, before);
        c.pick(*list, target);
        // The editor goes once Qt has finished with the list.
        EXPECT_TRUE(QTest::qWaitFor([this] { return !View->ComboBox1->isVisible(); }, 5000));
        EXPECT_FALSE(list->window()->isVisible());
        EXPECT_EQ(rate->GetValue(), c.written ? chosen : before);
        EXPECT_EQ(rate->IsSyncNeeded(), c.written) << "bold and marked to send";
        EXPECT_EQ(View->CellText(View->GridPositionOf(gcValue), GridRowOf(kPort1Rate)), c.written ? chosen : before);
        // The loop variable is a reference, so comparing addresses picks out the first case and
        // one picture is saved.
        if (&c == &cases.front())
            SaveWidgetPicture(View.get(), "ralmo-modem-view-grid-after-a-choice");
    }
}

TEST_F(ModemViewTest, ColumnSwitches)
{
    // Taken before the switch, because afterwards GridPositionOf no longer finds the column.
    const int valuePosition = View->GridPositionOf(gcValue);
    Click(valuePosition, GridRowOf(kTxPower));
    Check(View->ColumnItems[gcValue], false);
    EXPECT_EQ(View->GridPositionOf(gcValue), -1);
    // The current cell keeps its position although another column has moved into it.
    EXPECT_EQ(View->DrawGrid1->currentIndex().column(), valuePosition);
    EXPECT_EQ(View->HeaderText(1), "Updated");

    // Without the Name column no category opens or closes.
    Check(View->ColumnItems[gcName], false);
    // The lookup reads the rows' names and not the cells, so it still works with the Name column
    // off. Position 0 is now a different column.
    const int radioRow = GridRowNamed("Radio Settings");
    Click(0, radioRow);
    EXPECT_TRUE(View->Categories()[0].Expanded);
    // Same row and same name: a closed category would have "(Hidden)" added.
    EXPECT_EQ(GridRowNamed("Radio Settings"), radioRow);
}

// The rule is to find the longest beginning that fits the width less 5 pixels, drop one more
// character and add two points. If 14 characters fit, 13 are kept. A text that fits comes back
// unchanged.
TEST_F(ModemViewTest, NamesAreCutToFitWithTwoPoints)
{
    const QFontMetrics metrics(View->DrawGrid1->font());
    const QString name = "Protocol & Network Settings";
    // Half the full width forces a cut.
    const int width = metrics.horizontalAdvance(name) / 2;
    const QString fitted = TModemGridDelegate::FitText(name, metrics, width);
    ASSERT_TRUE(fitted.endsWith(".."));
    const QString kept = fitted.chopped(2);
    EXPECT_TRUE(name.startsWith(kept));
    // The kept text plus one character still fits, and plus two it does not, which pins the cut to
    // a single length.
    EXPECT_LE(metrics.horizontalAdvance(name.left(kept.size() + 1)), width - 5) << "one more character went";
    EXPECT_GT(metrics.horizontalAdvance(name.left(kept.size() + 2)), width - 5);
    EXPECT_EQ(TModemGridDelegate::FitText("ID", metrics, 100), "ID");
}

TEST_F(ModemViewTest, ACategoryNameStaysBesideItsSignWithinItsCell)
{
    QTableView* grid = View->DrawGrid1;
    const int row = GridRowNamed("Protocol & Network Settings");
    ASSERT_GT(row, 0);
    // The name is measured in bold italic; plain metrics would give another width, and the middle
    // case could miss the narrow gap it aims at.
    QFont font = grid->font();
    font.setBold(true);
    font.setItalic(true);
    const int nameWidth = QFontMetrics(font).horizontalAdvance("Protocol & Network Settings");
    const int designWidth = grid->columnWidth(0);
    // The design width; one where the name would fit the cell but not the room beside its sign;
    // one with room for it all.
    for (const int width : {designWidth, nameWidth + 10, nameWidth + 30}) {
        // The scan below takes the sign to end at x = 18. Ten spare pixels are therefore too few
        // for the full name, while thirty leave twelve over.
        grid->horizontalHeader()->resizeSection(0, width);
        // Lets pending events run, so that visualRect() answers for the new width.
        QTest::qWait(0);
        const QModelIndex index = grid->model()->index(row - 1, 0);
        const QRect cell = grid->visualRect(index);
        // The cell as the grid paints it, on a picture wider than the cell: nothing may reach past it.
        QImage picture(cell.width() + 60, cell.height(), QImage::Format_RGB32);
        picture.fill(Qt::white);
        {
            // The inner block ends the painter before the pixels are read.
            QPainter painter(&picture);
            QStyleOptionViewItem option;
            option.initFrom(grid->viewport());
            // The cell is moved to the picture's corner. Calling the delegate directly also avoids
            // the clipping of the grid's own painting, which would hide any overrun.
            option.rect = QRect(QPoint(0, 0), cell.size());
            option.font = grid->font();
            grid->itemDelegate()->paint(&painter, option, index);
        }
        // Columns are scanned from left to right, so this ends as the rightmost one with a dark
        // pixel. It stays -1 when nothing was drawn, which fails the first check.
        int inkRight = -1;
        // Right of the sign, above the category bar.
        for (int x = 18; x < picture.width(); ++x)
            for (int y = 0; y < picture.height() - 7; ++y)
                if (qGray(picture.pixel(x, y)) < 128)
                    inkRight = x;
        // Asking for ink past the middle also catches a name cut far too short.
        EXPECT_GT(inkRight, cell.width() / 2) << width << ": the name is drawn";
        EXPECT_LT(inkRight, cell.width()) << width << ": the name stays within its cell";
    }
    grid->horizontalHeader()->resizeSection(0, designWidth);
    QTest::qWait(0);
    SaveWidgetPicture(grid, "ralmo-modem-view-category-rows");
}

TEST_F(ModemViewTest, DefaultModemShowsImportInsteadOfTheModemControls)
{
    TMNetwork* network = nullptr;
    // Prepare keeps just the modem, so its network is looked up again by the modem's id.
    System().FindModem(Modem->GetID(), &network);
    ASSERT_NE(network, nullptr);
    View->SetSubject(network->GetDefaultModem()->GetID());
    EXPECT_EQ(ToStdString(View->LabelFrameCaption->text()), "Default Modem Settings");
    EXPECT_TRUE(View->ButtonImport->isVisible());
    EXPECT_FALSE(View->PanelCommands->isVisible());
    EXPECT_FALSE(View->ToolButtonSendSelected->isVisible());
    View->SetSubject(Modem->GetID());
    EXPECT_EQ(ToStdString(View->LabelFrameCaption->text()), "Settings for");
    EXPECT_FALSE(View->ButtonImport->isVisible());
    // A modem that left the model empties the view at the next refresh.
    TMModem* second = network->NewModem(true);
    View->SetSubject(second->GetID());
    // The deleted modem is still the view's subject at this point, and second must not be used
    // from here on.
    ASSERT_TRUE(network->DeleteModem(second->GetID()));
    View->ViewUpdate();
    EXPECT_TRUE(View->GetSubject().empty());
    // The same empty layout as with nothing listed: the header and one blank row.
    EXPECT_EQ(View->GridRowCount(), 2);
}

// The caption row of the default modem has no name to stretch: the button keeps its own width.
TEST_F(ModemViewTest, ImportButtonOfTheDefaultModemKeepsItsOwnWidth)
{
    TMNetwork* network = nullptr;
    System().FindModem(Modem->GetID(), &network);
    ASSERT_NE(network, nullptr);
    View->SetSubject(network->GetDefaultModem()->GetID());
    // At 1200 pixels a button that took up the spare room would be clearly wider than its size
    // hint.
    for (const int width : {760, 1200}) {
        SCOPED_TRACE(width);
        View->resize(width, 520);
        // Delivers the posted layout requests now, so the widths read below belong to the new
        // size.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        EXPECT_EQ(View->ButtonImport->width(), View->ButtonImport->sizeHint().width());
        EXPECT_TRUE(ShowsWholeText(View->LabelFrameCaption));
    }
    View->PageControl1->setCurrentWidget(View->TabSheetBasic);
    SaveWidgetPicture(View.get(), "ralmo-default-modem-view");
}

TEST_F(ModemViewTest, PictureOfTheGridWithAnOpenChoice)
{
    View->resize(760, 560);
    Modem->GetProperty(kAddress)->SetValue("12");
    OpenEditorOn(kFec);
    // The flags are set on the rows directly because clicks would end the open editor. The view is
    // not told of the change, so the repaint is asked for below.
    for (uint16_t id : {kTxFrequency, kTxPower})
        View->GetRows()[static_cast<size_t>(GridRowOf(id) - 1)].Selected = true;
    View->DrawGrid1->viewport()->update();
    ASSERT_TRUE(View->ComboBox1->isVisible());
    // Gives the list time to appear before both windows are grabbed.
    QTest::qWait(50);
    // The list is a window of its own: drawn over the view's picture where it lies.
    QPixmap picture = View->grab();
    QWidget* popup = View->ComboBox1->view()->window();
    // Without an open list the picture is simply that of the view.
    if (popup->isVisible()) {
        QPainter painter(&picture);
        // The list's corner goes through screen coordinates into the view's own, so it lands where
        // it covers the grid.
        painter.drawPixmap(View->mapFromGlobal(popup->mapToGlobal(QPoint(0, 0))), popup->grab());
    }
    // SaveWidgetPicture takes a widget, so the combined picture is shown in a label of its exact
    // size.
    QLabel holder;
    holder.setPixmap(picture);
    holder.resize(picture.size());
    SaveWidgetPicture(&holder, "ralmo-modem-view-grid");
}

} // namespace
