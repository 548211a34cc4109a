#pragma once
// Passwords at rest: sealed with a per-user key (<TiraxConfigFolder()>/secret.key, mode 0600,
// made at the first seal) into printable text that INI and XML files carry unchanged.
#include <optional>
#include <string>

// "sealed:" + base64 of a random nonce and the ciphertext; differs at every call.
// Throws Exception when the key file cannot be made or read.
std::string SealSecret(const std::string& plain);
// Whether the text carries the sealed prefix (it may still fail to open).
bool IsSealedSecret(const std::string& text);
// A plain text is returned as it stands, so that stored passwords from before sealing keep
// working until the next save seals them. A sealed text that does not open (another user's key,
// damage, no key file) is no password: nullopt, and a trace line that never shows the secret.
std::optional<std::string> OpenSecret(const std::string& text);
