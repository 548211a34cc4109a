/*
 * Checks the contract of TDynamicList: who owns the objects, when OnChange fires, how names are
 * found or generated, and what indexes beyond the end do. Most ownership tests add Probe objects,
 * which count their destructions in an int that has to outlive them. Data and the item wrapper
 * around it are owned separately, each under its own switch, and the tests turn these off one at a
 * time. Where notifications are counted, the counter is reset or the handler attached after the
 * list is filled, so that the adds do not show in the result.
 */
#include "DynamicList.h"

#include <gtest/gtest.h>

#include <chrono>
#include <set>

namespace {

// Counts its own destructions, so that ownership mistakes show as wrong counts (and leaks or
// double frees under the sanitizers).
struct Probe {
    // Without a counter the probe may be destroyed anywhere; with one, the int must still exist at
    // that moment.
    explicit Probe(int* destroyedCount = nullptr) : destroyed(destroyedCount) {}
    ~Probe()
    {
        if (destroyed != nullptr)
            ++*destroyed;
    }
    int* destroyed;
};

struct ListFixture : ::testing::Test {
    // The handler keeps a pointer to the fixture, which works because the list is a member and
    // does not outlive it.
    ListFixture() { list.OnChange = [this] { ++changes; }; }

    // The raw pointer is handed to strAdd, after which the list frees it unless bDeleteData has
    // been changed.
    Probe* NewProbe() { return new Probe(&destroyed); }

    // Both counters stand before the list on purpose. Members are destroyed in reverse order, so
    // the list frees its remaining probes while the counters they write to still exist.
    int destroyed = 0;
    int changes = 0;
    TDynamicList<Probe> list{"probes"};
};

bool IsFourUpperHexDigits(const std::string& name)
{
    return name.size() == 4 && name.find_first_not_of("0123456789ABCDEF") == std::string::npos;
}

TEST_F(ListFixture, EmptyNamesAreGeneratedUniqueOnlyWhileSwitchedOn)
{
    const std::string first = list.strAdd(NewProbe(), "");
    const std::string second = list.strAdd(NewProbe(), "");
    EXPECT_TRUE(IsFourUpperHexDigits(first)) << first;
    EXPECT_TRUE(IsFourUpperHexDigits(second)) << second;
    EXPECT_NE(first, second);
    EXPECT_EQ(list.pGetItem(0)->strName, first);

    list.bGenerateNames = 2; // only exactly 1 counts as on
    EXPECT_EQ(list.strAdd(NewProbe(), ""), "");
    list.bGenerateNames = 0;
    EXPECT_EQ(list.strAdd(NewProbe(), ""), "");
    EXPECT_EQ(list.pGetItem(3)->strName, "");
    // Four adds give four notifications, whether or not a name was generated.
    EXPECT_EQ(changes, 4);
}

TEST_F(ListFixture, LookupByNameFindsFirstExactMatch)
{
    Probe* first = NewProbe();
    Probe* second = NewProbe();
    EXPECT_EQ(list.strAdd(first, "Node"), "Node");
    EXPECT_EQ(list.strAdd(second, "Node"), "Node"); // duplicates are allowed
    EXPECT_EQ(list.pGet("Node"), first);
    EXPECT_EQ(list.pGet("node"), nullptr);
    EXPECT_TRUE(list.bExists("Node"));
    EXPECT_FALSE(list.bExists("NODE"));
    EXPECT_EQ(list.u32GetCount(), 2u);
}

TEST_F(ListFixture, ItemWithNullDataCountsAsAbsent)
{
    // The item is there and is counted, yet bExists looks at the data and says no. Use pGetItem to
    // tell an item with null data from a missing one.
    list.strAdd(nullptr, "Empty");
    EXPECT_EQ(list.u32GetCount(), 1u);
    EXPECT_NE(list.pGetItem(0), nullptr);
    EXPECT_FALSE(list.bExists("Empty"));
    EXPECT_TRUE(list.bDelete(0)); // deleting null data is harmless
}

TEST_F(ListFixture, IndexesOutOfRangeGiveFalseOrNullAndChangeNothing)
{
    EXPECT_EQ(list.pGetItem(0), nullptr);
    EXPECT_EQ(list.pGetAt(0), nullptr);
    Probe* probe = NewProbe();
    list.strAdd(probe, "a");
    changes = 0;

    EXPECT_FALSE(list.bDelete(1)); // equal to the count
    // The largest index would wrap to 0 in a check written as index + 1, and so delete the first
    // item.
    EXPECT_FALSE(list.bDelete(UINT32_MAX));
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(list.u32GetCount(), 1u);
    EXPECT_EQ(list.pGetAt(0), probe);
    EXPECT_EQ(list.pGetAt(1), nullptr);
    EXPECT_EQ(list.pGetItem(1), nullptr);
    EXPECT_EQ(destroyed, 0);
}

TEST_F(ListFixture, DeleteFreesDataAndNotifies)
{
    Probe* kept = NewProbe();
    list.strAdd(NewProbe(), "gone");
    list.strAdd(kept, "kept");
    changes = 0;
    EXPECT_TRUE(list.bDelete(0));
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(destroyed, 1);
    // The items behind a deleted one move down, so indexes held from before the call are out of
    // date.
    EXPECT_EQ(list.pGetAt(0), kept);
}

TEST_F(ListFixture, DeleteRangeCutsToTheItemsThatExist)
{
    struct Case {
        uint32_t index;
        uint32_t count;
        uint32_t left;
        int notifications;
    };
    // Each case starts with the five items a to e. Index 3 with count 10 removes d and e, which
    // leaves three items after two notifications.
    const Case cases[] = {
        {1, 2, 3, 2},   // a middle range, one notification per item
        {3, 10, 3, 2},  // the count cut at the end
        {5, 1, 5, 0},   // at the count: nothing
        {6, 1, 5, 0},   // above the count: nothing
        {0, 0, 5, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "index " << c.index << " count " << c.count);
        // The result must be the same without a handler; calling an empty std::function would
        // throw.
        for (bool withHandler : {true, false}) {
            int localDestroyed = 0;
            int localChanges = 0;
            TDynamicList<Probe> range("range");
            for (int i = 0; i < 5; ++i)
                range.strAdd(new Probe(&localDestroyed), std::string(1, static_cast<char>('a' + i)));
            // Attached after the five adds, so that just the deletions are counted.
            if (withHandler)
                range.OnChange = [&] { ++localChanges; };
            range.vDeleteRange(c.index, c.count);
            EXPECT_EQ(range.u32GetCount(), c.left);
            EXPECT_EQ(localDestroyed, static_cast<int>(5 - c.left));
            EXPECT_EQ(localChanges, withHandler ? c.notifications : 0);
            if (c.index == 1 && c.count == 2) {
                EXPECT_EQ(range.pGetItem(0)->strName, "a");
                // b and c are gone and the order of the rest is kept, so d follows a.
                EXPECT_EQ(range.pGetItem(1)->strName, "d");
            }
        }
    }
}

TEST_F(ListFixture, ClearFreesEverythingAndNotifiesOnce)
{
    for (int i = 0; i < 3; ++i)
        list.strAdd(NewProbe(), "");
    changes = 0;
    list.vClear();
    EXPECT_EQ(list.u32GetCount(), 0u);
    EXPECT_EQ(destroyed, 3);
    // A single call however many items there were, whereas vDeleteRange notifies for each item.
    EXPECT_EQ(changes, 1);
}

TEST_F(ListFixture, SwitchesCountOnlyWhenExactlyOne)
{
    list.strAdd(NewProbe(), "x");
    list.bEventsOn = 2;
    list.bDeleteData = 2;
    changes = 0;
    // Fetched before the deletion, because afterwards the list no longer leads to the object.
    Probe* data = list.pGetAt(0);
    EXPECT_TRUE(list.bDelete(0));
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(destroyed, 0); // not owned: still ours
    delete data;
}

TEST(DynamicList, ListThatOnlyRefersLeavesObjectsAlive)
{
    int destroyed = 0;
    // Lives on the stack and outside the inner scope: a delete through the list would be invalid,
    // and the list with its second reference to it must go first.
    Probe shared(&destroyed);
    {
        TDynamicList<Probe> refs("refs");
        // Has to be set before anything is deleted, and it must also hold in the destructor, which
        // meets the item "two".
        refs.bDeleteData = 0;
        refs.strAdd(&shared, "one");
        refs.strAdd(&shared, "two");
        refs.bDelete(0);
    }
    EXPECT_EQ(destroyed, 0);
}

TEST(DynamicList, ItemWrapperStaysWithCallerWhenListDoesNotDeleteItems)
{
    int destroyed = 0;
    TDynamicList<Probe> list("wrappers");
    list.bDeleteItems = 0;
    list.strAdd(new Probe(&destroyed), "w");
    // The wrapper's address is taken while it is still in the list; after bDelete this pointer is
    // the sole way to free it.
    TDynamicListItemClass<Probe>* wrapper = list.pGetItem(0);
    EXPECT_TRUE(list.bDelete(0));
    // The data is freed all the same, since bDeleteItems concerns the wrapper and not what it
    // holds.
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(wrapper->strName, "w"); // still valid: ours to free
    delete wrapper;
}

TEST(DynamicList, DestructorFreesDataWithoutNotifying)
{
    int destroyed = 0;
    int changes = 0;
    {
        TDynamicList<Probe> list("scoped");
        list.strAdd(new Probe(&destroyed), "");
        list.strAdd(new Probe(&destroyed), "");
        list.OnChange = [&] { ++changes; };
    }
    EXPECT_EQ(destroyed, 2);
    EXPECT_EQ(changes, 0);
}

TEST(DynamicList, AddItemsMakesZeroedObjectsUnderEmptyNames)
{
    // Has no initialisers of its own, so the zeros can come just from the way the list creates the
    // objects.
    struct Plain {
        int number;
        double fraction;
    };
    TDynamicList<Plain> list("plain");
    int changes = 0;
    list.OnChange = [&] { ++changes; };
    list.vAddItems(0);
    // Adding nothing still notifies once, and the three items below share one notification as
    // well.
    EXPECT_EQ(changes, 1);
    list.vAddItems(3);
    EXPECT_EQ(changes, 2);
    ASSERT_EQ(list.u32GetCount(), 3u);
    for (uint32_t i = 0; i < 3; ++i) {
        EXPECT_EQ(list.pGetItem(i)->strName, ""); // no names generated here
        EXPECT_EQ(list.pGetAt(i)->number, 0);
        EXPECT_EQ(list.pGetAt(i)->fraction, 0.0);
    }
}

TEST(DynamicList, GeneratedNamesStayUniqueAndCheapInLongLists)
{
    // A large element of a line XML file: each unnamed item used to cost a walk of the list, which
    // made 40000 items take minutes.
    static int shared = 0;
    TDynamicList<int> list("long");
    // Every item points to the same static int, which the list must not delete.
    list.bDeleteData = 0;
    const auto start = std::chrono::steady_clock::now();
    for (int n = 0; n < 40000; ++n)
        list.strAdd(&shared, "");
    // The limit is generous, so that a slow machine passes while a walk of the list for each name
    // does not.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));

    // Names freed by deletion may come again, but never one that an item still carries.
    list.vDeleteRange(0, 20000);
    for (int n = 0; n < 20000; ++n)
        list.strAdd(&shared, "");
    std::set<std::string> names;
    for (uint32_t i = 0; i < list.u32GetCount(); ++i)
        names.insert(list.pGetItem(i)->strName);
    // A set drops duplicates, so equal sizes prove that all 40000 names differ: 20000 old ones and
    // 20000 added after the deletion.
    EXPECT_EQ(names.size(), list.u32GetCount());
}

TEST(DynamicList, FullSetOfShortNamesFallsBackToLongerNames)
{
    // A list that holds every four-digit name must still be able to add an unnamed item.
    static int shared = 0;
    TDynamicList<int> list("full");
    list.bDeleteData = 0;
    // The counter is wider than 16 bits so that it can pass 0xFFFF and end the loop. The list then
    // holds all 65536 names from 0000 to FFFF.
    for (uint32_t n = 0; n <= 0xFFFF; ++n)
        list.strAdd(&shared, TiraxBase::IntToHexFixed(n, 4));
    const std::string name = list.strAdd(&shared, "");
    // With no four-digit name free, the generator has to move on to eight digits instead of
    // searching forever.
    EXPECT_EQ(name.size(), 8u) << name;
    std::set<std::string> names;
    for (uint32_t i = 0; i < list.u32GetCount(); ++i)
        names.insert(list.pGetItem(i)->strName);
    EXPECT_EQ(names.size(), list.u32GetCount());
}

} // namespace
