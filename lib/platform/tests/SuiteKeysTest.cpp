#include "SuiteKeys.h"
#include "support/TestFolders.h"

#include <gtest/gtest.h>

namespace {

TEST(SuiteKeys, BuiltInValuesUnlessSuiteIniNamesOthers)
{
    TTestConfigHome home;
    EXPECT_EQ(SuiteKey("SystemFileKey", "Built-in"), "Built-in");
    EXPECT_EQ(SuiteKeyInt("ProtectorCrcInitial", 0xFFFF), 0xFFFF);

    home.WriteSuiteIni("[Other]\nSystemFileKey=wrong section\n"
                       "[Keys]\nsystemfilekey = Site key \nProtectorCrcInitial=$1D0F\nServiceWord=\nBadNumber=12x\n");
    EXPECT_EQ(SuiteKey("SystemFileKey", "Built-in"), "Site key");
    EXPECT_EQ(SuiteKey("ServiceWord", "factory"), "");  // present, even if empty
    EXPECT_EQ(SuiteKeyInt("ProtectorCrcInitial", 0xFFFF), 0x1D0F);
    EXPECT_EQ(SuiteKeyInt("BadNumber", 7), 7);

    // Read at each call: an edit applies from the next use on.
    home.WriteSuiteIni("[Keys]\nSystemFileKey=Changed\n");
    EXPECT_EQ(SuiteKey("SystemFileKey", "Built-in"), "Changed");
}

} // namespace
