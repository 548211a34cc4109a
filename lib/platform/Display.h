#pragma once
// Whether a window program can show its windows here: a display (X11 or Wayland) is named, or a
// Qt platform is chosen outright (offscreen in tests).
bool HasDisplay();
