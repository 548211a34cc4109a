/*
 * Selects the fixture's identifier table before each test body runs.
 */
#include "ParameterTypesTable.h"

ParameterTypesTable::ParameterTypesTable() : Identifiers(TIRAX_TEST_SOURCE_DIR "/tests/fixtures/ParameterTypes.ID") {}
