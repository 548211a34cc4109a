/*
 * Checks that the pool counts a repeated address once, and that its search for a free address
 * starts at the given one, passes over held addresses, 0 and 0xFFFF, goes on at 1 after 0xFFFE and
 * gives 0 once the pool is full.
 */
#include "MAddressPool.h"

#include <gtest/gtest.h>

namespace {

TEST(AddressPoolTest, FirstFreeSkipsHeldAddressesZeroAndBroadcast)
{
    TMAddressPool pool;
    EXPECT_EQ(pool.FirstFreeFrom(0), 1);
    for (uint16_t address : {3, 4, 5, 7})
        pool.Add(address);
    pool.Add(4);
    EXPECT_EQ(pool.Count(), 4u);
    EXPECT_TRUE(pool.Holds(5));
    EXPECT_FALSE(pool.Holds(6));
    EXPECT_EQ(pool.FirstFreeFrom(3), 6);
    pool.Add(6);
    EXPECT_EQ(pool.FirstFreeFrom(3), 8);
    EXPECT_EQ(pool.FirstFreeFrom(2), 2);
}

TEST(AddressPoolTest, WrapsToOneAfterTheLastAddressAndEndsWhenFull)
{
    TMAddressPool pool;
    pool.Add(0xFFFE);
    pool.Add(1);
    EXPECT_EQ(pool.FirstFreeFrom(0xFFFE), 2);
    EXPECT_EQ(pool.FirstFreeFrom(0xFFFF), 2);
    for (uint32_t address = 1; address < 0xFFFF; ++address)
        pool.Add(static_cast<uint16_t>(address));
    EXPECT_EQ(pool.FirstFreeFrom(1), 0);
    EXPECT_EQ(pool.Count(), 0xFFFEu);
}

} // namespace
