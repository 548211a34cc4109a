#pragma once
// The class library's drawing rules on a Qt image, so that drawn components place every pixel as
// their descriptions count them: no antialiasing; Rectangle (l, t, r, b) covers the columns
// l..r-1 and the rows t..b-1, filled by the brush unless it is clear and outlined by the pen
// (a wider pen grows to both sides of that outline, the odd pixel of an even width outward:
// w / 2 pixels outside, (w - 1) / 2 inside); LineTo leaves out its end point; TextOut
// puts the text's top-left corner at the point, on the brush unless it is clear. Setting a brush
// colour makes the brush solid. Main thread only (Qt's painting rules).
#include "Color.h"

#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QSize>
#include <QStaticText>

#include <cstdint>
#include <string>
#include <unordered_map>

// The class library's font styles, combined as a set.
enum TFontStyle : uint8_t { fsBold = 1, fsItalic = 2, fsUnderline = 4, fsStrikeOut = 8 };
using TFontStyles = uint8_t;
QFont FontWithStyles(QFont font, int pointSize, TFontStyles styles);

// Laid-out texts kept between drawings: laying a text out costs far more than drawing it, and a
// drawing shows the same labels again and again. Bound to one font; a new font empties it.
class TTextLayoutCache {
public:
    struct Entry {
        QStaticText text;
        QSize extent;
    };
    const Entry& Get(const std::string& text, const QFont& font, const QFontMetrics& metrics);

private:
    // Labels come and go with the network; past this many the cache starts again.
    static constexpr size_t kMaxEntries = 50000;
    QFont font_;
    std::unordered_map<std::string, Entry> entries_;
};

class TCanvas {
public:
    explicit TCanvas(QImage& image);
    // Texts are measured and laid out through cache while the canvas lives.
    void SetTextCache(TTextLayoutCache* cache) { textCache_ = cache; }

    QPainter& Painter() { return painter_; }
    // Nothing is drawn outside rect; the whole image lifts the clipping.
    void SetClipRect(const QRect& rect);
    QRect ClipRect() const { return clip_; }

    void SetPen(int width, TColor color, Qt::PenStyle style = Qt::SolidLine);
    int PenWidth() const { return penWidth_; }
    void SetBrush(TColor color);
    void SetBrushClear() { brushClear_ = true; }
    // Size in points; the font colour is used by TextOut.
    void SetFont(int pointSize, bool bold, TColor color);
    void SetFont(const QFont& font, TColor color);
    void SetFontColor(TColor color);

    void MoveTo(int x, int y);
    void LineTo(int x, int y);
    void Rectangle(int left, int top, int right, int bottom);
    // The ellipse inscribed in the rectangle, filled and outlined like Rectangle.
    void Ellipse(int left, int top, int right, int bottom);
    // Fills with the brush colour, no outline.
    void FillRect(int left, int top, int right, int bottom);

    QSize TextExtent(const std::string& text) const;
    void TextOut(int x, int y, const std::string& text);
    void Draw(int x, int y, const QImage& image);
    // The opaque pixels of an ARGB32 premultiplied image whose pixels are either opaque or
    // fully transparent, copied with its top-left corner at (x, y): what Draw gives for such an
    // image, without the painter's cost per call (for marks drawn by the hundred thousand).
    void Stamp(int x, int y, const QImage& stamp);

private:
    // Solid lines are drawn here rather than by Qt's rasteriser, which hands every longer line to
    // a pool of threads and costs more in waking them than in drawing: the pen's width as a span
    // across the line at every step, the end point left out.
    void vSolidLine(QPoint from, QPoint to);
    void vSpan(int x, int y, bool across);

    QImage& image_;
    uchar* bits_ = nullptr;
    qsizetype bytesPerLine_ = 0;
    QRect clip_;
    QRgb penPixel_ = 0xFF000000;
    QPainter painter_;
    int penWidth_ = 1;
    QColor penColor_ = Qt::black;
    Qt::PenStyle penStyle_ = Qt::SolidLine;
    // The pen LineTo draws with, built once per SetPen: series of many short lines spend most
    // of their time on pens otherwise.
    QPen linePen_;
    QColor brushColor_ = Qt::white;
    bool brushClear_ = false;
    QColor fontColor_ = Qt::black;
    QPoint penPosition_;
    // Measuring is frequent (every label of a drawing), so the current font's metrics are kept.
    QFontMetrics metrics_;
    TTextLayoutCache* textCache_ = nullptr;
};

// A filled ellipse in one colour with a 1-pixel outline of that colour, drawn once and then
// stamped wherever it is needed: the pixels Ellipse gives, at a fraction of the cost (a series
// may show a hundred thousand dots).
class TEllipseStamp {
public:
    // Draws the stamp anew unless it already holds an ellipse of that size and colour.
    void Prepare(int width, int height, TColor color);
    // As Ellipse(left, top, left + width, top + height) with that pen and brush; the canvas keeps
    // its own pen and brush.
    void Draw(TCanvas& canvas, int left, int top) const;

private:
    // The outline may reach one pixel beyond the rectangle; the stamp keeps a margin for it.
    static constexpr int kMargin = 1;
    QImage image_;
    int width_ = 0;
    int height_ = 0;
    TColor color_ = 0;
};
