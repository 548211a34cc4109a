#pragma once
// The mouse buttons held and the modifier keys, as the last mouse event gave them (the class
// library's shift state), for the events of the drawn components.
#include <Qt>

struct TShiftState {
    Qt::MouseButtons Buttons;
    Qt::KeyboardModifiers Modifiers;

    bool bLeft() const { return Buttons.testFlag(Qt::LeftButton); }
    bool bRight() const { return Buttons.testFlag(Qt::RightButton); }
    bool bCtrl() const { return Modifiers.testFlag(Qt::ControlModifier); }
};
