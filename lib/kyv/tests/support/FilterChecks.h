#pragma once
// Field-by-field comparison of filter sets for the filter tests.
#include "KYVFilterSet.h"

enum class TFrameLengths { Compared, Ignored };

// Name, kinds and each filter's images, name and Id (and frame length when asked); the filters
// must be separate objects.
void ExpectSameSet(const TKYVFilterSet& actual, const TKYVFilterSet& expected, TFrameLengths frameLengths);
