#pragma once
// The time dialog's window: hours, minutes and seconds, each in an edit field with up and down
// arrows, any of them left out, none allowed below the same unit of a minimum time; "Set" and
// "Cancel". Main thread only.
#include <QDialog>
#include <QSpinBox>

#include <cstdint>
#include <set>

class QGroupBox;
class QPushButton;

// A time of day as three unsigned numbers.
struct TTimeValue {
    uint32_t Hours = 0;
    uint32_t Minutes = 0;
    uint32_t Seconds = 0;

    void Clear() { Hours = Minutes = Seconds = 0; }
    uint32_t u32SecondsOfDay() const { return Hours * 3600 + Minutes * 60 + Seconds; }
    // Above 59 (hours: 23) gives 59 (23).
    void SetSeconds(uint32_t seconds) { Seconds = seconds > 59 ? 59 : seconds; }
    void SetMinutes(uint32_t minutes) { Minutes = minutes > 59 ? 59 : minutes; }
    void SetHours(uint32_t hours) { Hours = hours > 23 ? 23 : hours; }
    // Unchecked.
    void Set(uint32_t hours, uint32_t minutes, uint32_t seconds)
    {
        Hours = hours;
        Minutes = minutes;
        Seconds = seconds;
    }
    bool bEarlierThan(const TTimeValue& other) const { return u32SecondsOfDay() < other.u32SecondsOfDay(); }
};

enum TdTimeSelectionItem { tsiHOUR = 0, tsiMIN = 1, tsiSEC = 2 };
using TTimeSelectionItems = std::set<TdTimeSelectionItem>;

// An edit field with arrows that refuses any change to a value below its floor; a value shown
// from the start may lie below it.
class TTimeUnitArrows : public QSpinBox {
public:
    TTimeUnitArrows(QWidget* parent, int maximum);
    void SetFloor(int floor) { floor_ = floor; }
    // Shows value without the floor's check.
    void Show(int value);

private:
    int floor_ = 0;
    int last_ = 0;
    bool showing_ = false;
};

class TSelectTimeDialogForm : public QDialog {
public:
    explicit TSelectTimeDialogForm(QWidget* parent);

    // What one Execute gives the window: its own copies of the units, the time and the minimum,
    // and the caller's result.
    void vSetup(const TTimeSelectionItems& items, bool* result, const TTimeValue& time, const TTimeValue& minimum);

    TTimeValue Time;
    TTimeValue MinTime;
    TTimeSelectionItems Items;

    QGroupBox* HourBox;
    QGroupBox* MinuteBox;
    QGroupBox* SecondBox;
    TTimeUnitArrows* HourArrows;
    TTimeUnitArrows* MinArrows;
    TTimeUnitArrows* SecArrows;
    QPushButton* SetButton;
    QPushButton* CancelButton;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void vSet();
    void vCancel();

    bool* result_ = nullptr;
};
