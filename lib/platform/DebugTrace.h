#pragma once
// The debug trace: lines to the debugger output (standard error here), switched by one
// process-wide mode. All functions are thread-safe; lines of different threads never mix.
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>

// 1 writes DebugTimeStamp() + " " + text, 2 the bare text, any other mode nothing.
void DebugPrint(const std::string& text);
// 0 at start, so the trace is silent until a program switches it on.
void SetDebugTraceMode(uint8_t mode);
uint8_t DebugTraceMode();

// "14:03:07:250 diff(2:125)": the locale's long time, ':' and the milliseconds, then the time
// since the previous stamp as seconds and milliseconds (the time part of the difference, so a
// gap of more than a day wraps). The first stamp measures from midnight, so its difference
// shows the time of day. Each call becomes the previous stamp.
std::string DebugTimeStamp();

// Writes the bare text as one line while the trace is on (any mode but 0), nothing while it is off.
void WriteDebuggerOutput(const std::string& text);

// Tests pin the clock; an empty function restores the system clock.
using DebugClock = std::function<std::chrono::system_clock::time_point()>;
void SetDebugClockForTests(DebugClock clock);
