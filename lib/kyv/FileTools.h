#pragma once
// Careful ways of writing the programs' text files.
#include <string>

// Creates a new empty file folder + "temp_filter_file<n>.tmp" (n from 1 to 99999999) that no file
// had before, and returns its name; "" when none could be created. The folder is used as given, so
// it ends with '/' for a name inside it.
std::string GetUniqueTempFileName(const std::string& folder);

// Puts text in the file's place in one step: a write-protected file is refused with the message
// "File is write protected"; otherwise the text goes to a temporary file beside it that replaces
// the file only when every byte reached the disk. False on any failure, and the old file is then
// untouched.
bool SaveTextSafely(const std::string& fileName, const std::string& text);

// Appends text and CR LF to the file, which is created when missing. Throws Exception when the
// file cannot be opened or written.
void AppendLineToFile(const std::string& fileName, const std::string& text);

// Gives the file the new path unless a file of that path exists already, which is never
// replaced. True when the file was renamed.
bool RenameFileWithoutReplacing(const std::string& from, const std::string& to);
