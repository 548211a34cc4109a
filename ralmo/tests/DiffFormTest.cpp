// The comparison of a network's modems: only differing parameters, one column per modem.
#include "DiffForm.h"
#include "FormSetupMain.h"
#include "KYVIdentifiers.h"
#include "Latin1.h"
#include "MModem.h"
#include "MNetwork.h"
#include "MSystem.h"
#include "support/RalmoFixture.h"

#include <QHeaderView>
#include <QTableWidget>

namespace {

// Checks the grid that compares the modems of one network. A test builds a network whose modems
// hold chosen values of a single parameter, passes its ID to the global DiffForm, has the grid
// filled and reads it back as text. A parameter gets a row only if at least two modems have it and
// their values differ. The tests also cover the column headers, an unknown network ID and the
// width of the first column.
constexpr uint16_t kAddress = ModemParameter::Address;
// Not loaded into any modem here; it serves to show that comparing does not create missing
// properties.
constexpr uint16_t kMasterAddress = ModemParameter::MasterAddress;

class DiffFormTest : public RalmoTest {
protected:
    // A network whose modems hold only the given values of the address parameter (empty: none).
    TMNetwork& Network(const std::vector<std::string>& addresses)
    {
        TMNetwork* network = System().AddNetwork(true);
        for (size_t i = 0; i < addresses.size(); ++i) {
            TMModem* modem = network->CreateModem();
            // Drops whatever a new modem starts with, so the address is the only parameter that
            // can differ. An empty string in the list leaves the property out altogether instead
            // of giving it an empty value.
            modem->GetProperties().Clear();
            if (!addresses[i].empty())
                modem->LoadPropertyValue(kAddress, addresses[i]);
        }
        return *network;
    }
    // The grid as texts: the header, then each row.
    std::vector<std::vector<std::string>> Grid(const std::string& networkID)
    {
        // FillGrid looks the network up by this ID, so it is set first.
        DiffForm->NetworkID = networkID;
        DiffForm->FillGrid();
        QTableWidget& grid = *DiffForm->StringGrid1;
        std::vector<std::vector<std::string>> rows(1);
        for (int column = 0; column < grid.columnCount(); ++column)
            rows[0].push_back(ToStdString(grid.horizontalHeaderItem(column)->text()));
        for (int row = 0; row < grid.rowCount(); ++row) {
            rows.emplace_back();
            for (int column = 0; column < grid.columnCount(); ++column) {
                const QTableWidgetItem* item = grid.item(row, column);
                // A cell without an item reads as empty text, so the expected rows need not tell
                // the two apart.
                rows.back().push_back(item != nullptr ? ToStdString(item->text()) : "");
            }
        }
        return rows;
    }
    static std::string AddressName() { return TKYVIdentifiers::GetIdName(kAddress); }
};

TEST_F(DiffFormTest, OnlyDifferingParametersEachFollowedByOneEmptyRow)
{
    using Rows = std::vector<std::vector<std::string>>;
    struct Case {
        const char* what;
        std::vector<std::string> addresses;
        Rows body; // the rows below the header
    };
    // A row is the parameter name and one cell per modem. With 5, none, 7 the two present values
    // differ, giving name, 5, <null>, 7 and then the empty row; with 5, none, 5 they agree and
    // only an empty row is left.
    const Case cases[] = {
        {"agreeing modems", {"5", "5"}, {{"", "", ""}}},
        {"one modem", {"5"}, {{"", ""}}},
        {"a differing value", {"5", "6"}, {{AddressName(), "5", "6"}, {"", "", ""}}},
        {"a modem without the parameter takes no part", {"5", "", "5"}, {{"", "", "", ""}}},
        {"a parameter that only one modem has", {"5", ""}, {{"", "", ""}}},
        {"and shows <null> in a differing row", {"5", "", "7"}, {{AddressName(), "5", "<null>", "7"}, {"", "", "", ""}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case adds another network to the same system; the ID passed to Grid picks the right
        // one.
        TMNetwork& network = Network(c.addresses);
        const Rows grid = Grid(network.GetID());
        ASSERT_EQ(grid[0].size(), c.addresses.size() + 1);
        EXPECT_EQ(grid[0][0], "Property");
        EXPECT_EQ(Rows(grid.begin() + 1, grid.end()), c.body);
        // The comparison adds no property to a modem.
        for (auto modem = network.ModemsBegin(); modem != network.ModemsEnd(); ++modem)
            EXPECT_FALSE((*modem)->GetProperties().HasProperty(kMasterAddress));
    }
}

TEST_F(DiffFormTest, HeaderNamesTheModemsAndAnUnknownNetworkGivesOneColumn)
{
    TMNetwork& network = Network({"1", "2"});
    network.GetModem(0)->SetName("Alpha");
    network.GetModem(1)->SetName("Beta");
    EXPECT_EQ(Grid(network.GetID())[0], (std::vector<std::string>{"Property", "Alpha", "Beta"}));
    // The grid was just filled with two modems, so this also shows that an unknown ID clears the
    // old columns and rows.
    EXPECT_EQ(Grid("no such network"), (std::vector<std::vector<std::string>>{{"Property"}, {""}}));

    // Each column at least as wide as its header text.
    DiffForm->NetworkID = network.GetID();
    // A narrow window leaves little spare room, so the width checked below has to come from the
    // header text.
    DiffForm->resize(60, 200);
    DiffForm->show();
    const QFontMetrics metrics(DiffForm->StringGrid1->horizontalHeader()->font());
    EXPECT_GE(DiffForm->StringGrid1->columnWidth(0), metrics.horizontalAdvance("Property") + 10);
    DiffForm->hide();
}

} // namespace
