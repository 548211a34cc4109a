#pragma once
// Switches the debug trace on (bare lines) and collects what it writes while it lives; the
// previous trace mode comes back at the end.
#include <cstdint>
#include <string>

class TraceCapture {
public:
    TraceCapture();
    ~TraceCapture();
    TraceCapture(const TraceCapture&) = delete;
    TraceCapture& operator=(const TraceCapture&) = delete;
    // What was traced since the start; call once.
    std::string Take();

private:
    uint8_t previousMode;
    bool taken = false;
};
