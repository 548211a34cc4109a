#pragma once
// The forms of the configuration program with a driver that answers their modal dialogs.
#include "RalmoFixture.h"

#include <memory>

class DialogTest : public RalmoTest {
protected:
    void SetUp() override;
    void TearDown() override;
    ModalDriver& Driver() { return *driver; }

private:
    std::unique_ptr<ModalDriver> driver;
};
