/*
 * Compares two filter sets through googletest checks, first the set's own fields and then the
 * filters pair by pair in index order, so failures are reported in the calling test.
 */
#include "FilterChecks.h"

#include <gtest/gtest.h>

void ExpectSameSet(const TKYVFilterSet& actual, const TKYVFilterSet& expected, TFrameLengths frameLengths)
{
    SCOPED_TRACE("set " + expected.Name);
    EXPECT_EQ(actual.Name, expected.Name);
    EXPECT_EQ(actual.EntryKind, expected.EntryKind);
    EXPECT_EQ(actual.DisplayFormat, expected.DisplayFormat);
    // Fatal, because the loop below indexes both sets by the expected count.
    ASSERT_EQ(actual.GetFilterCount(), expected.GetFilterCount());
    for (int i = 0; i < expected.GetFilterCount(); ++i) {
        SCOPED_TRACE(i);
        const TKYVFilter& a = *actual.GetFilter(i);
        const TKYVFilter& e = *expected.GetFilter(i);
        // Equal addresses would mean a copy that still shares its filters.
        EXPECT_NE(&a, &e);
        EXPECT_EQ(a.Header, e.Header);
        EXPECT_EQ(a.Lines, e.Lines);
        EXPECT_EQ(a.Extension, e.Extension);
        EXPECT_EQ(a.GetName(), e.GetName());
        EXPECT_EQ(a.GetId(), e.GetId());
        if (frameLengths == TFrameLengths::Compared) {
            EXPECT_EQ(a.FrameLength, e.FrameLength);
        }
    }
}
