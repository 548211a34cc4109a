#pragma once
// The class library's image list: pictures of one size, kept in order and drawn by index. The
// host that fills it owns it; controls only point to it. As in a masked list, a picture added
// with a mask colour is transparent wherever it has that colour.
#include "Color.h"

#include <QImage>

#include <vector>

class QPainter;

class TImageList {
public:
    TImageList(int width, int height);

    int Width() const { return width_; }
    int Height() const { return height_; }
    int Count() const { return static_cast<int>(images_.size()); }

    // A picture of another size is scaled to the list's size; its alpha channel is kept. Returns
    // the new picture's index.
    int Add(const QImage& image);
    // The same, with every pixel of maskColor made transparent.
    int AddMasked(const QImage& image, TColor maskColor);
    void Clear() { images_.clear(); }

    // Draws picture index with its top-left corner at (x, y); nothing for an index out of range.
    void Draw(QPainter& painter, int x, int y, int index) const;
    // Null image for an index out of range.
    QImage Image(int index) const;

private:
    QImage Fitted(const QImage& image) const;

    int width_;
    int height_;
    std::vector<QImage> images_;
};
