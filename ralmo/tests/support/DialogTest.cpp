#include "DialogTest.h"

void DialogTest::SetUp()
{
    RalmoTest::SetUp();
    driver = std::make_unique<ModalDriver>();
}

void DialogTest::TearDown()
{
    driver.reset();
    RalmoTest::TearDown();
}
