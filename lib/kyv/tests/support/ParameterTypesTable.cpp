#include "ParameterTypesTable.h"

#include "KYVIdentifiers.h"

void ParameterTypesTable::SetUp()
{
    TKYVIdentifiers::SetFilePathForTesting(TIRAX_TEST_SOURCE_DIR "/tests/fixtures/ParameterTypes.ID");
    TKYVIdentifiers::ResetForTesting();
}

void ParameterTypesTable::TearDown()
{
    TKYVIdentifiers::ResetForTesting();
    TKYVIdentifiers::SetFilePathForTesting("");
}
