#pragma once
// For what a server thread does without telling anyone (a log line, a port closed after its last
// client left): the condition is looked at every few milliseconds.
#include <functional>

// True as soon as the condition holds; false when it still does not after timeoutMs.
bool PollUntil(const std::function<bool()>& condition, int timeoutMs);
