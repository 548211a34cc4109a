#pragma once
// Reader of version 1.0 system files (vrs): INI text behind a 48-byte header, two bytes per
// character (a pad byte and the character mixed with the pad and the key), and a trailing
// checksum that is not tested.
//
// Threads: main thread only. Outside input: the file is checked for its size before a byte of
// the text is read; a file that does not fit its header is not loaded, without a message.
#include <array>
#include <cstdint>
#include <string>

class TMVRSFileLoader {
public:
    static constexpr size_t HeaderSize = 48;

    // The key is the program's container key (Suite.ini [Keys] SystemFileKey).
    TMVRSFileLoader();

    // Reads the file; afterwards Loaded tells whether Text holds its text. A file that cannot be
    // read raises Exception with the reason.
    void LoadFromFile(const std::string& path);

    std::array<uint8_t, HeaderSize> Header{};
    std::string Key;
    std::string Text;
    bool Loaded = false;
};
