#pragma once
#include <string>

// The folder of the running executable, with a trailing '/'. Throws Exception when the system
// cannot tell where the executable lies.
std::string ProgramFolder();

// Tests point the program's folder elsewhere (a missing trailing '/' is added); an empty text
// returns to the real folder.
void SetProgramFolderForTests(const std::string& folder);
