#pragma once
// Runs an event handler of ours. A failure is shown as the application shows every failure and
// goes no further: it must not unwind through Qt's own code, which does not clean up behind it.
#include "Application.h"

template <class Handler>
void RunGuarded(const Handler& handler)
{
    try {
        handler();
    } catch (...) {
        TApplication::HandleException();
    }
}
