#include "DateTime.h"
#include "MObjectID.h"

#include <gtest/gtest.h>

#include <unordered_set>

namespace {

TEST(ObjectID, FormIsTypeKindTimeAndNumber)
{
    const TDateTime before = Now();
    const std::string id = MakeObjectID(otNetwork);
    const TDateTime after = Now();
    // The local date and time text of the moment, then a number from 0 to 32767.
    std::string number;
    for (TDateTime moment : {before, after}) {
        const std::string prefix = "TYPE1" + DateToStr(moment) + " " + TimeToStr(moment);
        if (id.compare(0, prefix.size(), prefix) == 0)
            number = id.substr(prefix.size());
    }
    ASSERT_FALSE(number.empty()) << id;
    EXPECT_EQ(number.find_first_not_of("0123456789"), std::string::npos) << id;
    EXPECT_LE(std::stoi(number), 32767);
}

TEST(ObjectID, KindsOfBareIDs)
{
    struct Case {
        std::string id;
        int typeOf;
        bool isNetwork;
        bool isModem;
    };
    const std::vector<Case> cases = {
        {"TYPE1 12/17/26 10:00:005", 1, true, false},
        {"TYPE0", 0, false, true},
        {"", 0, false, false},   // taken for a modem by IDTypeOf, yet of no kind
        {"TYPE", 0, false, false},
        {"TYPEx123", 0, false, false},
        {"type1abc", 1, false, false}, // letter case counts for IsIDOfType
        {"XXXX8", 8, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(IDTypeOf(c.id), c.typeOf);
        EXPECT_EQ(IsIDOfType(c.id, otNetwork), c.isNetwork);
        EXPECT_EQ(IsIDOfType(c.id, otModem), c.isModem);
    }
}

TEST(ObjectID, TypeNames)
{
    const std::vector<std::string> names = {"Modem",   "Network",  "System",  "Event",  "Link",
                                            "Command", "Property", "Trigger", "Action", "Log"};
    for (int kind = 0; kind < 10; ++kind)
        EXPECT_EQ(ObjectTypeName(kind), names[kind]);
    EXPECT_EQ(ObjectTypeName(-1), "");
    EXPECT_EQ(ObjectTypeName(10), "");
}

// A new modem gets about 300 properties at once; far more than a second's 32768 random numbers
// must still give distinct IDs, each of its own kind.
TEST(ObjectID, TwoHundredThousandIDsInATightLoopDifferAndKeepTheirKind)
{
    constexpr int kCount = 200000;
    std::unordered_set<std::string> seen;
    seen.reserve(kCount);
    for (int i = 0; i < kCount; ++i) {
        const TMObjectType kind = static_cast<TMObjectType>(i % 10);
        const std::string id = MakeObjectID(kind);
        ASSERT_TRUE(seen.insert(id).second) << "made twice: " << id;
        ASSERT_EQ(IDTypeOf(id), kind);
        ASSERT_TRUE(IsIDOfType(id, kind));
    }
}

} // namespace
