// Stamps: copying a pre-drawn mark gives the pixels that drawing it in place gives.
#include "Canvas.h"

#include "UiTestSupport.h"

#include <gtest/gtest.h>

#include <string>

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
    const struct {
        int x;
        int y;
    } places[] = {{10, 10}, {0, 0}, {-2, 5}, {37, 27}, {15, -3}};
    TEllipseStamp stamp;
    for (int size = 0; size <= 14; size += 1) {
        const int half = size / 2;
        stamp.Prepare(2 * half, 2 * half, clYellow);
        for (const auto& place : places) {
            QImage drawn = Blank();
            QImage stamped = Blank();
            {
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
                canvas.LineTo(0, 12); // and the painter draws on after the stamp
            }
            {
                TCanvas canvas(drawn);
                canvas.SetPen(1, clRed);
                canvas.MoveTo(40, 12);
                canvas.LineTo(0, 12);
            }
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
    stamp.setPixel(1, 1, qRgba(0, 255, 0, 255));
    QImage small(10, 10, QImage::Format_RGB16);
    small.fill(Qt::black);
    {
        TCanvas canvas(small);
        canvas.Stamp(3, 3, stamp);
    }
    EXPECT_EQ(small.pixel(4, 4) & 0xFFFFFF, 0x00FF00u);
    EXPECT_EQ(small.pixel(3, 3) & 0xFFFFFF, 0u);

    QImage clipped = Blank();
    {
        TCanvas canvas(clipped);
        canvas.Painter().setClipRect(0, 0, 4, 4);
        canvas.Stamp(3, 3, stamp);
        canvas.Stamp(0, 0, stamp);
    }
    EXPECT_EQ(clipped.pixel(4, 4) & 0xFFFFFF, 0u);
    EXPECT_EQ(clipped.pixel(1, 1) & 0xFFFFFF, 0x00FF00u);
}

} // namespace
