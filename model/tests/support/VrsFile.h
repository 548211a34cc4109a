#pragma once
// Version 1.0 system files for tests, made without the code under test.
#include <string>

// The scrambled container: a 48-byte header with the text's length at offset 8, a pad byte and a
// mixed byte per character, two checksum bytes.
std::string VrsBytes(const std::string& text, const std::string& key);
