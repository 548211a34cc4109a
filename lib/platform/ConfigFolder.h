#pragma once
#include <string>

// $XDG_CONFIG_HOME/tirax (default ~/.config/tirax), read anew at each call so that each test can
// give its own folder. No trailing slash. The folder is not created here.
std::string TiraxConfigFolder();
// Creates the folder and its parents (mode 0700 for new ones); throws Exception on failure.
void EnsureFolderExists(const std::string& path);
