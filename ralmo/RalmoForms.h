#pragma once
// The configuration program's forms: created once, in their fixed order, at the start and
// reused; the main window first, then the settings window and the dialogs. The progress window is
// installed behind the model's TMProgress.
#include <string>

// Creates every form; commandLineText is the program's parameters joined with "," (the service
// mode word). Needs the application object.
void CreateRalmoForms(const std::string& commandLineText);
// Uninstalls the progress window and destroys the forms, the main window (and the system) last.
void DestroyRalmoForms();

// The whole program: application object, forms, main window shown, event loop. An exception
// that leaves it is shown; the result is the event loop's.
int RunRalmo(int argc, char** argv);
