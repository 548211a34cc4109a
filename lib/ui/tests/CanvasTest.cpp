// Stamps: copying a pre-drawn mark gives the pixels that drawing it in place gives.
#include "Canvas.h"

#include "UiTestSupport.h"

#include <QPainter>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

class CanvasTest : public UiTest {};

QImage Blank()
{
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(Qt::black);
    return image;
}

TEST_F(CanvasTest, StampedEllipseEqualsTheEllipseDrawnInPlace)
{
    // Centres of the marks. In the 40 by 30 image the later ones hang over an edge: with half 7,
    // the mark at (37, 27) would reach to (44, 34), and the one at (-2, 5) starts at x = -9.
    const struct {
        int x;
        int y;
    } places[] = {{10, 10}, {0, 0}, {-2, 5}, {37, 27}, {15, -3}};
    TEllipseStamp stamp;
    // An odd size repeats the even one below it: 13 gives half 6 and a 12 by 12 mark, as 12 does,
    // so Prepare is also called again with unchanged arguments. Sizes 0 and 1 give a mark with no
    // extent.
    for (int size = 0; size <= 14; size += 1) {
        const int half = size / 2;
        stamp.Prepare(2 * half, 2 * half, clYellow);
        for (const auto& place : places) {
            QImage drawn = Blank();
            QImage stamped = Blank();
            {
                // The inner blocks end each canvas before the image is painted by another one or
                // its pixels are read.
                TCanvas canvas(drawn);
                canvas.SetPen(1, clRed);
                canvas.MoveTo(0, 12);
                canvas.LineTo(40, 12); // something under the mark
                canvas.SetBrush(clYellow);
                canvas.SetPen(1, clYellow);
                canvas.Ellipse(place.x - half, place.y - half, place.x + half, place.y + half);
            }
            {
                TCanvas canvas(stamped);
                canvas.SetPen(1, clRed);
                canvas.MoveTo(0, 12);
                canvas.LineTo(40, 12);
                stamp.Draw(canvas, place.x - half, place.y - half);
                // Starts at (40, 12), where the line before the stamp ended, and still needs the
                // red pen, so it matches only if Draw leaves both position and pen as they were.
                canvas.LineTo(0, 12); // and the painter draws on after the stamp
            }
            {
                // The canvas above ended with a yellow pen and another position, so the closing
                // red line is drawn here from its explicit start.
                TCanvas canvas(drawn);
                canvas.SetPen(1, clRed);
                canvas.MoveTo(40, 12);
                canvas.LineTo(0, 12);
            }
            // Collects every differing pixel, so that one failure message shows the shape of the
            // difference.
            std::string differences;
            for (int y = 0; y < drawn.height(); ++y)
                for (int x = 0; x < drawn.width(); ++x)
                    if (drawn.pixel(x, y) != stamped.pixel(x, y))
                        differences += " (" + std::to_string(x) + "," + std::to_string(y) + ")";
            EXPECT_EQ(differences, "") << "size " << size << " at " << place.x << "," << place.y;
        }
    }
}

TEST_F(CanvasTest, StampOnAnotherFormatOrClippedFallsBackToDrawing)
{
    QImage stamp(4, 4, QImage::Format_ARGB32_Premultiplied);
    stamp.fill(Qt::transparent);
    // The one opaque pixel. Stamped at (3, 3) it lands on (4, 4), while the transparent corner at
    // (3, 3) must leave the black below it.
    stamp.setPixel(1, 1, qRgba(0, 255, 0, 255));
    QImage small(10, 10, QImage::Format_RGB16);
    small.fill(Qt::black);
    {
        TCanvas canvas(small);
        canvas.Stamp(3, 3, stamp);
    }
    // The mask drops the alpha byte that pixel() returns along with the colour.
    EXPECT_EQ(small.pixel(4, 4) & 0xFFFFFF, 0x00FF00u);
    EXPECT_EQ(small.pixel(3, 3) & 0xFFFFFF, 0u);

    QImage clipped = Blank();
    {
        TCanvas canvas(clipped);
        // The clip covers 0 to 3 in both directions. The stamp at (3, 3) has its green pixel at
        // (4, 4), just outside, and the stamp at (0, 0) has it at (1, 1), inside.
        canvas.Painter().setClipRect(0, 0, 4, 4);
        canvas.Stamp(3, 3, stamp);
        canvas.Stamp(0, 0, stamp);
    }
    EXPECT_EQ(clipped.pixel(4, 4) & 0xFFFFFF, 0u);
    EXPECT_EQ(clipped.pixel(1, 1) & 0xFFFFFF, 0x00FF00u);
}

// Lines are drawn only where they can show: the pixels inside the clip rectangle are those of
// the whole line, whatever the pen and direction.
TEST_F(CanvasTest, ClippedLinesKeepTheirPixels)
{
    // The clip below spans x 30 to 149 and y 20 to 109. The cases cross it in both directions,
    // start or end beyond it, and include a line of no length inside it at (35, 25).
    const struct {
        QPoint from, to;
        int width;
    } lines[] = {
        {{-30, 5}, {230, 170}, 1},  {{230, 170}, {-30, 5}, 3},  {{100, -50}, {110, 220}, 1}, {{110, 220}, {100, -50}, 4},
        {{0, 149}, {199, 0}, 2},    {{-10, 75}, {210, 75}, 5},  {{60, 10}, {61, 140}, 1},    {{20, 20}, {180, 130}, 1},
        {{35, 25}, {35, 25}, 3},    {{150, 95}, {-100, 30}, 1},
    };
    const QRect clip(30, 20, 120, 90);
    for (const auto& line : lines) {
        QImage whole(200, 150, QImage::Format_RGB32);
        whole.fill(Qt::black);
        // Both images start black. QImage makes its own copy of the shared pixels when painting
        // begins, so drawing on one leaves the other alone.
        QImage clipped = whole;
        for (QImage* image : {&whole, &clipped}) {
            TCanvas canvas(*image);
            if (image == &clipped)
                canvas.SetClipRect(clip);
            canvas.SetPen(line.width, clYellow);
            canvas.MoveTo(line.from.x(), line.from.y());
            canvas.LineTo(line.to.x(), line.to.y());
        }
        // Black outside the clip and the unclipped drawing inside it, so the comparison also
        // catches pixels drawn beyond the clip.
        QImage expected(200, 150, QImage::Format_RGB32);
        expected.fill(Qt::black);
        {
            QPainter painter(&expected);
            painter.drawImage(clip.topLeft(), whole.copy(clip));
        }
        EXPECT_EQ(clipped, expected) << line.from.x() << "," << line.from.y() << " -> " << line.to.x() << "," << line.to.y();
    }
}

// A line to a point at the ends of int costs what shows of it and lies where the line runs.
TEST_F(CanvasTest, LinesToTheEndsOfIntDrawTheirVisiblePart)
{
    constexpr int kMin = std::numeric_limits<int>::min();
    constexpr int kMax = std::numeric_limits<int>::max();
    const struct {
        QPoint from, to;
    } lines[] = {
        {{kMin, 5}, {kMax, 5}},         {{7, kMax}, {7, kMin}},           {{-(1 << 30), -(1 << 30)}, {1 << 30, 1 << 30}},
        {{kMin, kMax}, {100, 100}},     {{100, 100}, {kMin, kMax}},       {{kMax, kMax}, {100, 100}},
        {{100, 100}, {kMin, kMin}},     {{50, 50}, {kMax, kMin}},
    };
    for (const auto& line : lines) {
        QImage image(200, 150, QImage::Format_RGB32);
        image.fill(Qt::black);
        {
            TCanvas canvas(image);
            canvas.SetPen(1, clYellow);
            canvas.MoveTo(line.from.x(), line.from.y());
            canvas.LineTo(line.to.x(), line.to.y());
        }
        // Every pixel drawn lies within one pixel of the true line, one per step along it.
        const double x0 = line.from.x();
        const double y0 = line.from.y();
        // Computed in double because kMax - kMin is 4294967295, which int cannot hold.
        const double dx = double(line.to.x()) - x0;
        const double dy = double(line.to.y()) - y0;
        // Steps are counted along the longer axis: rows for a steep line, columns otherwise. That
        // also keeps the divisor below from being zero, as for the vertical line at x = 7, where
        // dx is 0 and dy is used.
        const bool steep = std::abs(dy) > std::abs(dx);
        int drawn = 0;
        std::vector<int> perStep(steep ? 150 : 200, 0);
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if ((image.pixel(x, y) & 0xFFFFFF) == 0xFFFF00) {
                    ++drawn;
                    ++perStep[steep ? y : x];
                    // The fraction of the way from start to end at this row or column, from which
                    // side gives the exact position across the line. For the line along y = 5,
                    // side is 5 at every column, so rows 4 to 6 would pass.
                    const double along = steep ? (y - y0) / dy : (x - x0) / dx;
                    const double side = steep ? x0 + along * dx : y0 + along * dy;
                    EXPECT_LE(std::abs((steep ? x : y) - side), 1.0) << x << "," << y;
                }
        // Needed because an image with nothing drawn would pass the other checks.
        EXPECT_GT(drawn, 0) << line.from.x() << "," << line.from.y() << " -> " << line.to.x() << "," << line.to.y();
        // A step may have no pixel, where the line runs outside the image, but never two with a
        // pen of width 1.
        for (int count : perStep)
            EXPECT_LE(count, 1);
    }
}

} // namespace

