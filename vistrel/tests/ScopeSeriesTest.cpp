// The trend-graph series: trimming, the search by time the panels rely on, sorting, the panel
// list and its repaints, and colours kept without their high byte.
#include "ScopeSeries.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A TDateTime counts days, so a second is the 86400th part of one.
constexpr double kSecond = 1.0 / 86400.0;
const TDateTime kT0 = 46000.5; // a day in 2025, noon

// A panel that records its repaints in a shared journal.
class RecordingPanel : public TScopeSeriesPanel {
public:
    // The journal is kept by reference and may be shared by several panels, which makes the order
    // of repaints across them visible. It must outlive the panel.
    RecordingPanel(std::string name, std::vector<std::string>& journal) : name_(std::move(name)), journal_(journal) {}
    void ForcePaint() override { journal_.push_back(name_); }

private:
    std::string name_;
    std::vector<std::string>& journal_;
};

std::vector<double> ValuesOf(const TScopeSeries& series)
{
    std::vector<double> values;
    for (const TSeriesValue& point : series.GetValues())
        values.push_back(point.Value);
    return values;
}

TEST(ScopeSeriesTest, StartsAsDocumented)
{
    TScopeSeries series("modem1.55");
    EXPECT_EQ(series.GetName(), "modem1.55");
    EXPECT_EQ(series.Style, ssLINE);
    EXPECT_EQ(series.Align, saLEFT);
    EXPECT_EQ(series.GetLineColor(), clBlack);
    EXPECT_EQ(series.GetHiliteColor(), clBlack);
    EXPECT_EQ(series.GetFillColor(), clBlack);
    EXPECT_EQ(series.GetLineWidth(), 1u);
    EXPECT_EQ(series.GetDotSize(), 4u);
    EXPECT_FALSE(series.GetShowDots());
    EXPECT_TRUE(series.Visible);
    EXPECT_EQ(series.Count(), 0u);
    EXPECT_TRUE(series.UnitText.empty());
    // Compared with a fresh poll item, so the check holds whatever default ID that type has.
    EXPECT_EQ(series.PollItem.KYVID, TMPollItem().KYVID);
}

TEST(ScopeSeriesTest, TrimmingKeepsTheNewestUpToCapacity)
{
    // Values are numbered from 0 in the order added, so the kept list names the survivors. With
    // capacity 2 and six values 0 to 5, trimming leaves 4 and 5.
    const struct {
        const char* name;
        uint32_t capacity;
        int added;
        bool trim;
        std::vector<double> kept;
    } cases[] = {
        {"below capacity", 5, 3, true, {0, 1, 2}},
        {"at capacity", 3, 3, true, {0, 1, 2}},
        {"one over", 3, 4, true, {1, 2, 3}},
        {"far over", 2, 6, true, {4, 5}},
        {"capacity 0", 0, 3, true, {}},
        {"loading logs never trims", 2, 6, false, {0, 1, 2, 3, 4, 5}},
    };
    for (const auto& c : cases) {
        std::vector<std::string> journal;
        RecordingPanel panel("p", journal);
        TScopeSeries series("s");
        series.AddPanel(&panel);
        series.SetCapacity(c.capacity);
        // Adding alone drops nothing, even past the capacity: the last case adds six values at
        // capacity 2 and keeps all of them because vTrimValues isn't called.
        for (int i = 0; i < c.added; ++i)
            series.vAddValue(i, kT0 + i * kSecond);
        if (c.trim)
            series.vTrimValues(false);
        EXPECT_EQ(ValuesOf(series), c.kept) << c.name;
        EXPECT_TRUE(journal.empty()) << c.name << ": trimming without repaint painted";
    }
}

TEST(ScopeSeriesTest, SixHundredAndFirstValueWhileMonitoring)
{
    TScopeSeries series("s");
    series.SetCapacity(600);
    // Trims after each value, as opposed to once at the end. Only the 601st value, 600, goes over
    // the capacity and pushes out value 0, which leaves 1 to 600.
    for (int i = 0; i < 601; ++i) {
        series.vAddValue(i, kT0 + i * kSecond);
        series.vTrimValues(false);
    }
    ASSERT_EQ(series.Count(), 600u);
    EXPECT_EQ(series.GetValues().front().Value, 1);
    EXPECT_EQ(series.GetValues().back().Value, 600);
}

TEST(ScopeSeriesTest, FindByTimeGivesTheFirstPointLaterThanTheTime)
{
    TScopeSeries series("s");
    // Times 10, 20, 20, 30 seconds after kT0.
    for (double seconds : {10.0, 20.0, 20.0, 30.0})
        series.vAddValue(seconds, kT0 + seconds * kSecond);
    // The points sit at index 0 to 3. For 20 seconds, index 1 and 2 are equal to the time and not
    // later, so the answer is 3. When no point is later the answer is 4, the count, which is no
    // valid index.
    const struct {
        const char* name;
        double seconds;
        size_t position;
    } cases[] = {
        {"before the first point", 0, 0},
        {"on the first point", 10, 1},
        {"between points", 15, 1},
        {"on two equal times: both skipped", 20, 3},
        {"on the last point: the end", 30, 4},
        {"after the last point: the end", 99, 4},
    };
    // The time is worked out by the same expression as the stored ones, so equal seconds give
    // exactly equal doubles.
    for (const auto& c : cases)
        EXPECT_EQ(series.FindByTime(kT0 + c.seconds * kSecond), c.position) << c.name;
    EXPECT_EQ(TScopeSeries("empty").FindByTime(kT0), 0u);
}

TEST(ScopeSeriesTest, SortOrdersByTimeAndKeepsEqualTimes)
{
    TScopeSeries series("s");
    // Each value is the point's place in this list, so the sorted values tell which point went
    // where. The two at 10 seconds, 1 and 3, must keep that order.
    const double seconds[] = {30, 10, 20, 10};
    for (int i = 0; i < 4; ++i)
        series.vAddValue(i, kT0 + seconds[i] * kSecond);
    series.SortValues();
    EXPECT_EQ(ValuesOf(series), (std::vector<double>{1, 3, 2, 0}));
    // Index 0 and 1 now hold the points at 10 seconds. Without the sort, the point at index 0, 30
    // seconds, would already be later.
    EXPECT_EQ(series.FindByTime(kT0 + 10 * kSecond), 2u);
}

TEST(ScopeSeriesTest, RepaintsEveryPanelInRegistrationOrder)
{
    std::vector<std::string> journal;
    // The series holds plain pointers to its panels, so they are declared before it and destroyed
    // after it.
    RecordingPanel first("first", journal);
    RecordingPanel second("second", journal);
    TScopeSeries series("s");
    series.AddPanel(&first);
    series.AddPanel(&second);
    series.RepaintPanels();
    EXPECT_EQ(journal, (std::vector<std::string>{"first", "second"}));

    // Emptied so that the next check sees just the repaints of the trimming: one for each panel,
    // none for the new capacity or the added values.
    journal.clear();
    series.SetCapacity(1);
    series.vAddValue(1, kT0);
    series.vAddValue(2, kT0);
    series.vTrimValues(true);
    EXPECT_EQ(journal, (std::vector<std::string>{"first", "second"}));
}

TEST(ScopeSeriesTest, RemovePanelTakesOnlyTheFirstEntry)
{
    std::vector<std::string> journal;
    RecordingPanel panel("p", journal);
    RecordingPanel other("o", journal);
    TScopeSeries series("s");
    series.AddPanel(&panel);
    series.AddPanel(&other);
    // The list keeps duplicates, so a panel added twice needs two removals. The first takes index
    // 0 and leaves the later entry behind the other panel.
    series.AddPanel(&panel);
    series.RemovePanel(&panel);
    EXPECT_EQ(series.GetPanels(), (std::vector<TScopeSeriesPanel*>{&other, &panel}));
    series.RemovePanel(&panel);
    series.RemovePanel(&panel); // no longer there: nothing happens
    EXPECT_EQ(series.GetPanels(), (std::vector<TScopeSeriesPanel*>{&other}));
}

TEST(ScopeSeriesTest, ColoursLoseTheirHighByte)
{
    TScopeSeries series("s");
    series.SetLineColor(RGBToColor(1, 2, 3));
    series.SetHiliteColor(clBtnFace); // a system colour: high byte set
    EXPECT_EQ(series.GetLineColor(), RGBToColor(1, 2, 3));
    // The mask keeps the low 24 bits: 0x80000005 would become 0x000005.
    EXPECT_EQ(series.GetHiliteColor(), static_cast<TColor>(static_cast<uint32_t>(clBtnFace) & 0xFFFFFFu));
}

} // namespace
