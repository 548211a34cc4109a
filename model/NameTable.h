#pragma once
// Small enumerations whose names are part of the file format: the code is the index into one
// table of names, and names are compared exactly, letter case included.
#include <cstddef>
#include <string>

// The name of the code; "" for a code past the table.
template <size_t N> std::string NameOfCode(const char* const (&names)[N], unsigned code)
{
    return code < N ? names[code] : "";
}

// The code whose name equals the text exactly; `none` for any other text.
template <typename Code, size_t N> Code CodeOfName(const char* const (&names)[N], const std::string& text, Code none)
{
    for (size_t code = 0; code < N; ++code) {
        if (text == names[code])
            return static_cast<Code>(code);
    }
    return none;
}
