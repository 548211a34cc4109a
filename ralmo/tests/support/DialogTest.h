#pragma once
// The forms of the configuration program with a driver that answers their modal dialogs.
#include "RalmoFixture.h"

#include <memory>

class TRadioGroup;

// A click on the item's round button, as a user clicks it (a radio button takes clicks on its
// button and text only).
void ClickItem(TRadioGroup* group, int index);

class DialogTest : public RalmoTest {
protected:
    void SetUp() override;
    void TearDown() override;
    ModalDriver& Driver() { return *driver; }

private:
    std::unique_ptr<ModalDriver> driver;
};
