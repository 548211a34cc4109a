/*
 * Draws a still picture and, while the timer runs, a magnifier circling over it. Each tick moves
 * FFrame on and asks for a repaint, and paintEvent turns the frame into a place on the circle.
 */
#include "Animate.h"

#include <QPainter>

#include <cmath>
#include <numbers>

namespace {

constexpr int kSize = 16;
constexpr int kFrameMs = 100;

} // namespace

TAnimate::TAnimate(QWidget* parent, const char* objectName) : QWidget(parent)
{
    setObjectName(objectName);
    setFixedSize(kSize, kSize);
    Timer.setInterval(kFrameMs);
    connect(&Timer, &QTimer::timeout, this, [this] {
        // Testing with >= also brings the frame back to 0 when StopFrame was lowered below it.
        FFrame = FFrame >= StopFrame ? 0 : FFrame + 1;
        update();
    });
}

void TAnimate::Play()
{
    FFrame = 0;
    Timer.start();
    update();
}

void TAnimate::Stop()
{
    Timer.stop();
    FFrame = 0;
    update();
}

void TAnimate::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Qt::black, 1));
    painter.setBrush(QColor(200, 220, 240));
    painter.drawRect(2, 5, 10, 7);
    painter.drawLine(5, 14, 9, 14);
    if (!Timer.isActive())
        return;
    // Dividing by StopFrame + 1 keeps the step from the last frame to the first like the others:
    // with 8, nine frames stand 40 degrees apart.
    const double angle = 2 * std::numbers::pi * FFrame / (StopFrame + 1);
    const QPointF centre(8 + 4 * std::cos(angle), 8 + 4 * std::sin(angle));
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(QColor(60, 60, 60), 1.5));
    painter.drawEllipse(centre, 3, 3);
    painter.drawLine(centre + QPointF(2, 2), centre + QPointF(4.5, 4.5));
}
