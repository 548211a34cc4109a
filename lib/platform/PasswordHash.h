#pragma once
// Passwords that a program checks but never needs back, such as the one a server asks its
// clients for: kept only as a salted, deliberately slow hash in libsodium's text form
// ("$argon2id$..."), which INI files carry unchanged.
#include <string>

// A new hash of the password, with a salt of its own: two calls never give the same text.
// Throws Exception when the hash cannot be made (out of memory).
std::string HashPassword(const std::string& password);
// Whether the text has the form of such a hash (it may still be damaged).
bool IsPasswordHash(const std::string& text);
// Whether the password is the one the hash was made of; false for a text that is no hash or a
// damaged one.
bool VerifyPassword(const std::string& hash, const std::string& password);
