/*
 * Holds images converted to one size and to ARGB32 as they are added, and paints them by the index
 * that adding returned. An index out of range draws nothing, or yields a null image.
 */
#include "ImageList.h"

#include "QtColor.h"

#include <QPainter>

TImageList::TImageList(int width, int height) : width_(width), height_(height) {}

QImage TImageList::Fitted(const QImage& image) const
{
    QImage fitted = image.convertToFormat(QImage::Format_ARGB32);
    // Fast scaling picks existing pixels without blending, so AddMasked, which masks after this
    // step, still finds exact mask colours.
    if (fitted.width() != width_ || fitted.height() != height_)
        fitted = fitted.scaled(width_, height_, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    return fitted;
}

int TImageList::Add(const QImage& image)
{
    images_.push_back(Fitted(image));
    return Count() - 1;
}

int TImageList::AddMasked(const QImage& image, TColor maskColor)
{
    QImage fitted = Fitted(image);
    // Alpha is left out of the comparison: for mask 0xFF00FF, pixel 0xFFFF00FF matches and becomes
    // 0, fully transparent.
    const QRgb mask = ToQColor(maskColor).rgb() & 0xFFFFFF;
    for (int y = 0; y < fitted.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(fitted.scanLine(y));
        for (int x = 0; x < fitted.width(); ++x)
            if ((line[x] & 0xFFFFFF) == mask)
                line[x] = 0;
    }
    images_.push_back(fitted);
    return Count() - 1;
}

void TImageList::Draw(QPainter& painter, int x, int y, int index) const
{
    if (index >= 0 && index < Count())
        painter.drawImage(x, y, images_[static_cast<size_t>(index)]);
}

QImage TImageList::Image(int index) const
{
    return index >= 0 && index < Count() ? images_[static_cast<size_t>(index)] : QImage();
}
