/*
 * Translates the class library's colours into Qt's: a system colour goes through a switch from its
 * index to a palette role, any other is split into red, green and blue. The palette is read at
 * each call, so a colour kept by the caller does not follow a later palette change.
 */
#include "QtColor.h"

#include <QGuiApplication>
#include <QPalette>

namespace {

// The palette's counterpart of each system colour index; Window for those without one.
QColor SystemPaletteColor(int index)
{
    const QPalette palette = QGuiApplication::palette();
    switch (index) {
    case 5: return palette.color(QPalette::Active, QPalette::Base);
    case 7:
    case 8: return palette.color(QPalette::Active, QPalette::WindowText);
    case 13: return palette.color(QPalette::Active, QPalette::Highlight);
    case 14: return palette.color(QPalette::Active, QPalette::HighlightedText);
    case 0:
    case 15: return palette.color(QPalette::Active, QPalette::Button);
    case 16: return palette.color(QPalette::Active, QPalette::Dark);
    // The one case read from the Disabled group; the others use Active.
    case 17: return palette.color(QPalette::Disabled, QPalette::Text);
    case 18: return palette.color(QPalette::Active, QPalette::ButtonText);
    case 20: return palette.color(QPalette::Active, QPalette::Light);
    case 21: return palette.color(QPalette::Active, QPalette::Shadow);
    case 22: return palette.color(QPalette::Active, QPalette::Midlight);
    case 23: return palette.color(QPalette::Active, QPalette::ToolTipText);
    case 24: return palette.color(QPalette::Active, QPalette::ToolTipBase);
    default: return palette.color(QPalette::Active, QPalette::Window);
    }
}

} // namespace

// The system test comes first because such a colour carries an index instead of colour parts.
QColor ToQColor(TColor color)
{
    if (IsSystemColor(color))
        return SystemPaletteColor(SystemColorIndex(color));
    return QColor(ColorRed(color), ColorGreen(color), ColorBlue(color));
}
