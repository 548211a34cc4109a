#pragma once
// The one crossing between our 8-bit texts and Qt's: every byte is one Latin-1 character, so a
// text goes to a widget and back unchanged. A character beyond Latin-1 typed by the user comes
// back as '?'.
#include <QString>

#include <string>

QString ToQString(const std::string& text);
std::string ToStdString(const QString& text);
