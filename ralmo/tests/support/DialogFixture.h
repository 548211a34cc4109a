#pragma once
// Showing one of the program's dialogs in a window test: the modal driver runs the steps inside
// the dialog's own event loop and the result comes back; a dialog that stays open after the
// steps is cancelled and the test fails, so a refused entry never hangs a test.
#include "UiTestSupport.h"

#include <QDialog>

#include <functional>

// Runs exec() on the dialog, doing steps while it shows; gives exec()'s result.
int RunDialog(QDialog* dialog, const std::function<void()>& steps, bool expectClosed = true);
