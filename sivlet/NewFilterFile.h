#pragma once
// New packet filter files: the template a new file receives, and its creation under the first
// free name NewFilterFile<n>.xml of a folder. Plain C++, no window.
#include <string>

// The document type declaration and an empty root element; CR LF after each declaration line,
// one LF inside the root element and no line end after it.
std::string NewFilterFileTemplate();

// Creates <folder>NewFilterFile<n>.xml for the smallest n from 1 whose name is free, exclusively
// (an existing file is never replaced), and writes the template into it. Returns the path;
// raises Exception naming the file and the reason when it cannot be created or written (a half
// made file is removed). folder ends in '/'.
std::string CreateNewFilterFile(const std::string& folder);
