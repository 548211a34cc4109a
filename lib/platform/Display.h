#pragma once
// Whether a window program can open its windows: a display (X11 or Wayland) is named, or a Qt
// platform such as offscreen is chosen.
bool HasDisplay();
