#pragma once
// A drawing panel of 800 x 600 pixels, shown under the offscreen platform for the length of a
// test, with the events it fired written down by the tests' own handlers.
#include "DrawPanel.h"

#include "UiTestSupport.h"

#include <memory>
#include <string>
#include <vector>

class ShownDrawPanel : public UiTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // A pixel of the back plane and a colour, without alpha, to compare.
    QRgb Pixel(int x, int y) const;
    static QRgb Rgb(TColor color);

    std::unique_ptr<TDrawPanel> panel;
    std::vector<std::string> events;
};
