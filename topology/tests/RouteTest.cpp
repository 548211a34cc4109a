/*
 * Checks how a route turns into the text stored in a routing table, and that copies of a route are
 * independent. The first hop is the master itself and is left out of the text.
 */
#include "MRoute.h"

#include <gtest/gtest.h>

namespace {

TMRoute RouteOf(std::vector<uint16_t> hops, uint32_t terminal)
{
    TMRoute route;
    route.Hops = std::move(hops);
    route.Terminal = terminal;
    return route;
}

TEST(RouteTest, TextForms)
{
    // Hops are padded to four hexadecimal digits and the terminal to eight, so 0x12 becomes 0012.
    // A route with only the master keeps the colon with nothing before it.
    const struct {
        const char* name;
        TMRoute route;
        const char* text;
    } cases[] = {
        {"two hops after the master", RouteOf({1, 5, 0x12}, 0xFF), "0005,0012:000000FF"},
        {"broadcast route of the master", RouteOf({1, 0xFFFF}, 0xFF), "FFFF:000000FF"},
        {"the master alone", RouteOf({1}, 0), ":00000000"},
        {"the master alone with a terminal", RouteOf({7}, 0x1234), ":00001234"},
        {"every terminal bit set", RouteOf({1, 0xABCD}, 0xFFFFFFFF), "ABCD:FFFFFFFF"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.route.GetText(), c.text) << c.name;
}

TEST(RouteTest, ANewRouteAndCopies)
{
    const TMRoute empty;
    EXPECT_TRUE(empty.Hops.empty());
    EXPECT_EQ(empty.Terminal, 0u);
    EXPECT_FALSE(empty.Complete);

    TMRoute source = RouteOf({1, 5}, 9);
    source.Complete = true;
    TMRoute copy = source;
    // Copies must not share their hops: lengthening one, or changing the source after an
    // assignment, may not show in the other.
    copy.Hops.push_back(6);
    EXPECT_EQ(source.GetText(), "0005:00000009");
    EXPECT_EQ(copy.GetText(), "0005,0006:00000009");
    EXPECT_TRUE(copy.Complete);
    EXPECT_EQ(copy.GetLastHop(), 6);
    EXPECT_EQ(source.GetLastHop(), 5);

    TMRoute assigned;
    assigned = source;
    source.Hops[1] = 7;
    EXPECT_EQ(assigned.GetText(), "0005:00000009");
}

} // namespace
