#pragma once
// Tests whose identifier table is fixtures/ParameterTypes.ID: 2.<n> of value type n for every
// type, plus the few real parameters that conversions, built-in choices and dumps name.
#include "IdentifierFixture.h"

#include <gtest/gtest.h>

class ParameterTypesTable : public testing::Test {
protected:
    ParameterTypesTable();

private:
    ScopedIdentifierFile Identifiers;
};
