#pragma once
// The time dialog: Execute offers SelectedTime (raised to the minimum when below it) in a modal
// window and returns true when the user pressed "Set"; SelectedTime then holds the time chosen.
// After "Cancel" it keeps its value, or the minimum when it was below. Main thread only.
#include "SelectTimeDialogWin.h"

#include <string>

class TSelectTimeDialog {
public:
    bool Execute();

    // Above 59 (hours: 23) gives 59 (23).
    uint32_t u32GetMinSecs() const { return MinTime.Seconds; }
    void vSetMinSecs(uint32_t seconds) { MinTime.SetSeconds(seconds); }
    uint32_t u32GetMinMins() const { return MinTime.Minutes; }
    void vSetMinMins(uint32_t minutes) { MinTime.SetMinutes(minutes); }
    uint32_t u32GetMinHours() const { return MinTime.Hours; }
    void vSetMinHours(uint32_t hours) { MinTime.SetHours(hours); }

    const TTimeValue& SelectedTime() const { return Selected; }
    void SetSelectedTime(const TTimeValue& time) { Selected = time; }

    TTimeSelectionItems TimeSelectionItems{tsiHOUR, tsiMIN, tsiSEC};
    std::string Caption = "Select time";

private:
    TTimeValue MinTime;
    TTimeValue Selected;
};
