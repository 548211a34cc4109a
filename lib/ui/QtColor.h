#pragma once
// The one crossing from the class library's colour to Qt's: a plain colour is its red, green and
// blue; a system colour is the matching colour of the application's palette.
#include "Color.h"

#include <QColor>

QColor ToQColor(TColor color);
