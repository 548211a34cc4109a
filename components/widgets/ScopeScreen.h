#pragma once
// What the package's two oscilloscope-like panels share (the monitoring program's trend-graph
// panel and the graph scope panel): a drawing image of the panel's size that paintEvent only
// copies, border and background, the draw area, dots, the colours kept as their red, green and
// blue bytes, and drawing only on request.
//
// A panel draws only when it is visible and its owner forces the drawing or AutoPaint is set, so
// a burst of new values costs one drawing. The repainting setters call Paint, which draws only
// under those conditions. Pixel positions computed from values are clamped (ClampPixel), so no
// value, however large or not a number, reaches the painter as an undefined position.
//
// Main thread only.
#include "Canvas.h"
#include "Color.h"
#include "TiraxBase.h"

#include <QImage>
#include <QWidget>

#include <cstdint>

class TScopeScreen : public QWidget {
public:
    explicit TScopeScreen(QWidget* parent = nullptr);

    // Draws into the image and shows it, when the panel is visible and the drawing is forced or
    // AutoPaint is set; otherwise nothing.
    void Paint();
    // Border, background and grid into the image, without showing it.
    void ClearPlane();

    // --- draw area, in pixels of the panel
    int32_t i32GetDrawAreaLeft() const { return BorderPixels() + 1; }
    int32_t i32GetDrawAreaTop() const { return BorderPixels() + 1; }
    int32_t i32GetDrawAreaRight() const { return width() - BorderPixels(); }
    int32_t i32GetDrawAreaBottom() const { return height() - BorderPixels(); }
    // The full width of the image, not reduced by the border.
    uint32_t u32GetDrawAreaWidth() const { return static_cast<uint32_t>(plane_.width()); }
    // The image's height less both borders; 0 when the borders leave no room.
    uint32_t u32GetDrawAreaHeight() const;

    // --- colours: colour numbers in, red, green and blue bytes kept (a high byte is dropped)
    TColor GridColor() const { return Number(gridColor_); }
    void SetGridColor(TColor color) { StoreAndPaint(gridColor_, color); }
    TColor ZerolineColor() const { return Number(zerolineColor_); }
    void SetZerolineColor(TColor color) { StoreAndPaint(zerolineColor_, color); }
    TColor BackgroundColor() const { return Number(backgroundColor_); }
    void SetBackgroundColor(TColor color) { StoreAndPaint(backgroundColor_, color); }
    TColor BorderColor() const { return Number(borderColor_); }
    void SetBorderColor(TColor color) { StoreAndPaint(borderColor_, color); }
    // The defaults the owner gives new series or graphs: stored only.
    TColor DefaultLineColor() const { return Number(defaultLineColor_); }
    void SetDefaultLineColor(TColor color) { defaultLineColor_.SetColorNumber(static_cast<uint32_t>(color)); }
    TColor DefaultBarColor() const { return Number(defaultBarColor_); }
    void SetDefaultBarColor(TColor color) { defaultBarColor_.SetColorNumber(static_cast<uint32_t>(color)); }
    TColor DefaultHiliteColor() const { return Number(defaultHiliteColor_); }
    void SetDefaultHiliteColor(TColor color) { defaultHiliteColor_.SetColorNumber(static_cast<uint32_t>(color)); }
    TColor DefaultFillColor() const { return Number(defaultFillColor_); }
    void SetDefaultFillColor(TColor color) { defaultFillColor_.SetColorNumber(static_cast<uint32_t>(color)); }

    // --- sizes (repainting)
    uint32_t GridSize() const { return gridSize_; }
    void SetGridSize(uint32_t size) { StoreAndPaint(gridSize_, size); }
    uint32_t BorderWidth() const { return borderWidth_; }
    void SetBorderWidth(uint32_t width) { StoreAndPaint(borderWidth_, width); }
    uint32_t ZerolineWidth() const { return zerolineWidth_; }
    void SetZerolineWidth(uint32_t width) { StoreAndPaint(zerolineWidth_, width); }

    // Draw on every Paint, not only when forced.
    bool AutoPaint = false;

    // The drawing image, as last drawn.
    const QImage& Plane() const { return plane_; }

    // A pixel position from a computed coordinate: truncated toward zero and kept within
    // +/- kPixelLimit; not a number gives -kPixelLimit (off every panel).
    static constexpr int32_t kPixelLimit = 1 << 24;
    static int32_t ClampPixel(double coordinate);

protected:
    // BorderWidth as a pixel count (a width beyond any panel is taken as kPixelLimit).
    int32_t BorderPixels() const;
    // Paint with the forced-drawing flag set.
    void vForcedPaint();
    // Draws the whole picture into the image.
    virtual void vDrawPlane() = 0;
    // Border, background and the panel's grid.
    virtual void vClearPlane(TCanvas& canvas) = 0;
    // What paintEvent copies: the image, unless a panel shows something over a copy of it.
    virtual const QImage& ShownImage() const { return plane_; }

    // Fills the image with the background and draws the border, BorderWidth pixels inside each
    // edge, in BorderColor.
    void vClearBorderAndBackground(TCanvas& canvas) const;
    // A line at y across the draw area, in ZerolineColor and ZerolineWidth.
    void vDrawZerolineAt(TCanvas& canvas, int32_t y) const;
    // A filled dot in color: the ellipse from (x - size/2, y - size/2) to (x + size/2, y + size/2).
    // Drawn once into a stamp that each further dot of that size and colour copies, since a
    // series may show a hundred thousand of them; the canvas keeps its pen and brush.
    void vDrawDot(TCanvas& canvas, int32_t x, int32_t y, uint32_t size, TColor color);
    // A rectangle between two corners given in any order (bars grow up or down from a base line).
    static void vDrawBar(TCanvas& canvas, int32_t x1, int32_t y1, int32_t x2, int32_t y2);
    // The image follows the panel's size; its old drawing stays in the top-left corner.
    void vFitPlaneToPanel();

    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

    QImage plane_;

private:
    static TColor Number(const TRGBColor& color) { return static_cast<TColor>(color.GetColor()); }
    void StoreAndPaint(TRGBColor& field, TColor color)
    {
        field.SetColorNumber(static_cast<uint32_t>(color));
        Paint();
    }
    void StoreAndPaint(uint32_t& field, uint32_t value)
    {
        field = value;
        Paint();
    }

    TRGBColor gridColor_;
    TRGBColor zerolineColor_;
    TRGBColor backgroundColor_;
    TRGBColor borderColor_;
    TRGBColor defaultLineColor_;
    TRGBColor defaultBarColor_;
    TRGBColor defaultHiliteColor_;
    TRGBColor defaultFillColor_;
    TEllipseStamp dot_;
    uint32_t gridSize_ = 10;
    uint32_t borderWidth_ = 2;
    uint32_t zerolineWidth_ = 1;
    bool forced_ = false;
};
