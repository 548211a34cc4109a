#pragma once
// The help texts of the command port. Every line of a text ends with CR LF.
#include <string>

// The help of one command ("portlist", "portstatus", "open", "kyv", "mode", letter case
// ignored); "No extended help available for <topic>" for any other topic.
std::string GetCommandHelp(const std::string& topic);
// What "help" alone shows below the line with the program's name and version.
std::string GetGeneralHelp();
