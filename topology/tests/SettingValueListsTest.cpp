/*
 * Checks the lists of setting identifiers that a topology hands out, the filter that picks which
 * values from another modem matter, and the order in which to-do items are destroyed. The lists
 * carry identifiers with empty values, which callers fill in. The filter compares such filled
 * values with what a modem holds and returns those that pass.
 */
#include "MModem.h"
#include "MNetwork.h"
#include "MNetworkTopology.h"
#include "MSourceRoutingTopology.h"
#include "MTransparentTopology.h"
#include "IdentifierFixture.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// The first hexadecimal digit is the number before the dot and the other three are the number
// after it: 5.263 is 0x5000 + 263, and 263 is 0x107.
constexpr uint16_t k5_263 = 0x5107;
constexpr uint16_t k5_264 = 0x5108;
constexpr uint16_t k9_261 = 0x9105;
constexpr uint16_t k9_296 = 0x9128;
constexpr uint16_t k9_299 = 0x912B;
constexpr uint16_t k1_256 = 0x1100;

std::vector<uint16_t> IdsOf(const TdKYVValues& values)
{
    // Also checks that each value is still empty, so every list compared through this helper is
    // tested for that as well.
    std::vector<uint16_t> ids;
    for (const TKYVValue& value : values) {
        ids.push_back(value.Id);
        EXPECT_EQ(value.Value, "");
    }
    return ids;
}

class SettingValueListsTest : public testing::Test {
protected:
    ScopedIdentifierFile identifiers_;
    TMNetwork network_;
};

TEST_F(SettingValueListsTest, ListsAreTheSameInBothKindsAndNewOnEachCall)
{
    const std::vector<uint16_t> compatibility = {0x110E, 0x1100, 0x1101, 0x118B, 0x1309, 0x119A};
    const std::vector<uint16_t> common = {0x9105, 0x5107, 0x5108, 0x5109, 0x510A,
                                          0x9128, 0x9129, 0x912A, 0x912B, 0x912C};
    for (TMTopologyKind kind : {tkSourceRouting, tkTransparent}) {
        SCOPED_TRACE(static_cast<int>(kind));
        std::unique_ptr<TMNetworkTopology> topology = CreateTopology(&network_, kind);
        EXPECT_EQ(topology->GetKind(), kind);
        EXPECT_EQ(IdsOf(topology->GetCompatibilityValues()), compatibility);
        EXPECT_EQ(IdsOf(topology->GetCommonValues()), common);
        EXPECT_EQ(IdsOf(topology->GetRadioSettings()), compatibility);
        // Editing and shortening the returned list must not reach the topology, so the next call
        // has to give the full list with empty values again.
        TdKYVValues changed = topology->GetCompatibilityValues();
        changed[0].Value = "edited";
        changed.pop_back();
        EXPECT_EQ(IdsOf(topology->GetCompatibilityValues()), compatibility);
    }
    // A number outside the known kinds gives null instead of a default topology.
    EXPECT_EQ(CreateTopology(&network_, static_cast<TMTopologyKind>(2)), nullptr);
}

TEST_F(SettingValueListsTest, FilterChangedValues)
{
    struct Case {
        const char* name;
        uint16_t id;
        std::string own; // nullopt-like: "-" means the modem lacks the parameter
        std::string other;
        bool inResult;
    };
    // The direction depends on the parameter: 5.263 and 9.299 pass when the other value is larger,
    // 5.264 when it is smaller, and 9.261 and 9.296 when the texts differ at all. A parameter the
    // modem lacks passes whatever its value, even an empty one.
    const std::vector<Case> cases = {
        {"a parameter the modem lacks", k9_261, "-", "anything", true},
        {"a lacking one outside the rows too", k1_256, "-", "", true},
        {"5.263 other larger", k5_263, "10", "12", true},
        {"5.263 other smaller", k5_263, "10", "8", false},
        {"5.263 equal", k5_263, "10", "10", false},
        {"5.264 other smaller", k5_264, "10", "8", true},
        {"5.264 other larger", k5_264, "10", "12", false},
        {"9.299 other larger", k9_299, "100", "101", true},
        {"9.261 equal texts", k9_261, "UHF-A", "UHF-A", false},
        {"9.261 letter case differs", k9_261, "UHF-A", "uhf-a", true},
        {"9.296 differs", k9_296, "r1", "r2", true},
        {"outside the rows", k1_256, "458000000", "459000000", false},
        {"a modem without the parameter answers [unsupported]", k5_263, "10", "[unsupported]", true},
    };
    std::unique_ptr<TMNetworkTopology> topology = CreateTopology(&network_, tkSourceRouting);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TMModem modem;
        // Loading a value creates the property, so it is skipped where the modem has to lack the
        // parameter.
        if (c.own != "-")
            modem.GetProperty(c.id)->LoadValue(c.own);
        // Taken before the filter runs, to show that looking up a lacking parameter does not add
        // it to the modem.
        const int count = modem.GetProperties().GetCount();
        const TdKYVValues result = topology->FilterChangedValues(&modem, {{0x118E /* held, outside the rows */, "x"}, {c.id, c.other}});
        // The first value passed in must be dropped in every case, so a single result can only be
        // the case's own.
        ASSERT_EQ(result.size(), c.inResult ? 1u : 0u);
        if (c.inResult) {
            EXPECT_EQ(result[0].Id, c.id);
            EXPECT_EQ(result[0].Value, c.other);
        }
        EXPECT_EQ(modem.GetProperties().GetCount(), count);
    }
}

TEST_F(SettingValueListsTest, ClearTodoListDeletesFromTheLast)
{
    // Records its identifier when destroyed, which makes the order of deletion visible.
    struct Item : TMTodoItem {
        Item(std::string id, std::vector<std::string>& deleted) : TMTodoItem(std::move(id)), Deleted(deleted) {}
        ~Item() override { Deleted.push_back(TargetID); }
        void Execute() override {}
        std::string GetText() override { return TargetID; }
        std::vector<std::string>& Deleted;
    };
    // Declared before the topology because the items write to it from their destructors; it has to
    // outlive any item still in the list.
    std::vector<std::string> deleted;
    TMSourceRoutingTopology topology(&network_);
    for (const char* id : {"first", "second", "third"})
        topology.TodoList.Add(std::make_unique<Item>(id, deleted));
    EXPECT_EQ(topology.TodoList.Get(1)->GetText(), "second");
    // The valid indexes are 0 to 2; an index equal to the count gives null.
    EXPECT_EQ(topology.TodoList.Get(3), nullptr);
    topology.ClearTodoList();
    EXPECT_EQ(deleted, (std::vector<std::string>{"third", "second", "first"}));
    EXPECT_EQ(topology.TodoList.Count(), 0);
}

} // namespace
