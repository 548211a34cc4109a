#include "PasswordHash.h"

#include "Exception.h"

#include <sodium.h>

namespace {

// The costs meant for a login that a person waits for.
constexpr unsigned long long kHashOperations = crypto_pwhash_OPSLIMIT_INTERACTIVE;
constexpr size_t kHashMemory = crypto_pwhash_MEMLIMIT_INTERACTIVE;
// Every hash form the library reads back begins so ("$argon2id$", "$argon2i$").
constexpr char kHashPrefix[] = "$argon2i";

void InitSodium()
{
    static const bool ready = sodium_init() >= 0;
    if (!ready)
        throw Exception("The encryption library cannot be started");
}

} // namespace

std::string HashPassword(const std::string& password)
{
    InitSodium();
    char hash[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(hash, password.data(), password.size(), kHashOperations, kHashMemory) != 0)
        throw Exception("The password cannot be hashed: not enough memory");
    return hash;
}

bool IsPasswordHash(const std::string& text)
{
    return text.starts_with(kHashPrefix);
}

bool VerifyPassword(const std::string& hash, const std::string& password)
{
    // The library reads the hash as a C string of limited length.
    if (!IsPasswordHash(hash) || hash.size() >= crypto_pwhash_STRBYTES || hash.find('\0') != std::string::npos)
        return false;
    InitSodium();
    return crypto_pwhash_str_verify(hash.c_str(), password.data(), password.size()) == 0;
}
