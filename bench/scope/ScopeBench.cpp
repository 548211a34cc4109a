// How long the trend-graph panel takes to draw a series of 100 000 points on a 1000 x 400 panel
// (ForcePaint: drawing into the image and showing it). Prints the median and worst time for each
// case: the points inside the window, with dots, a wide pen, the window over a small part of a
// long series, and the points split over ten series.
//
//   scope [repaints per case]
#include "ScopePanel.h"

#include <QApplication>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <random>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kPoints = 100000;
constexpr double kSecond = 1.0 / 86400.0;

double Milliseconds(Clock::duration duration)
{
    return std::chrono::duration<double, std::milli>(duration).count();
}

// A noisy signal, like a field strength polled over time.
void Fill(TScopeSeries& series, int count, TDateTime start, double spanSeconds, unsigned seed)
{
    std::mt19937 random(seed);
    std::normal_distribution<double> noise(0, 4);
    for (int i = 0; i < count; ++i)
        series.vAddValue(-70 + 20 * std::sin(i / 500.0) + noise(random), start + spanSeconds * kSecond * i / count);
}

void Report(const char* what, TScopePanel& panel, int runs)
{
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        const auto start = Clock::now();
        panel.ForcePaint();
        times.push_back(Milliseconds(Clock::now() - start));
    }
    std::sort(times.begin(), times.end());
    std::printf("%-48s median %7.2f ms   worst %7.2f ms   (%zu runs)\n", what, times[times.size() / 2], times.back(),
                times.size());
}

} // namespace

int main(int argc, char** argv)
{
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 50;
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    TScopePanel panel;
    panel.resize(1000, 400);
    panel.show();
    QApplication::processEvents();
    const TDateTime end = panel.EndTime;
    const TDateTime start = panel.StartTime;

    TScopeSeries series("bench");
    series.SetLineColor(clYellow);
    series.SetHiliteColor(clYellow);
    Fill(series, kPoints, start, 300, 1);
    panel.AddSeries(&series);
    Report("100 000 points in a 5-minute window", panel, runs);
    series.SetShowDots(true);
    Report("the same with dots", panel, runs);
    series.SetShowDots(false);
    series.SetLineWidth(3);
    Report("the same, line width 3 (selected series)", panel, runs);
    series.SetLineWidth(1);
    series.Style = ssFLAT_LINE;
    Report("the same as a flat line", panel, runs);
    series.Style = ssLINE;

    TScopeSeries day("day");
    day.SetLineColor(clAqua);
    Fill(day, kPoints, end - 1, 86400, 2);
    panel.RemoveAllSeries();
    panel.AddSeries(&day);
    Report("100 000 points over a day, 5-minute window", panel, runs);
    panel.FitAll = true;
    panel.StartTime = end - 1;
    Report("100 000 points over a day, whole day shown", panel, runs);
    panel.FitAll = false;
    panel.StartTime = start;

    std::vector<std::unique_ptr<TScopeSeries>> ten;
    panel.RemoveAllSeries();
    for (int i = 0; i < 10; ++i) {
        ten.push_back(std::make_unique<TScopeSeries>("s" + std::to_string(i)));
        ten.back()->SetLineColor(RGBToColor(static_cast<uint8_t>(25 * i), 200, 255));
        ten.back()->SetShowDots(true);
        Fill(*ten.back(), kPoints / 10, start, 300, 10 + i);
        panel.AddSeries(ten.back().get());
    }
    Report("ten series of 10 000 points with dots", panel, runs);
    panel.RemoveAllSeries();
    return 0;
}
