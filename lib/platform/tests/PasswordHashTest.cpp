/*
 * Checks password hashing from the outside: HashPassword makes a text, IsPasswordHash recognizes
 * it, and VerifyPassword compares a password with it. The salt makes two hashes of one password
 * differ, so hashes can only be checked with VerifyPassword and never by comparing texts.
 */
#include "PasswordHash.h"

#include <gtest/gtest.h>

namespace {

TEST(PasswordHash, AHashAcceptsItsOwnPasswordOnly)
{
    // The explicit length 5 keeps the NUL byte inside the string; without it the text would end
    // there.
    const std::string passwords[] = {"", "secret", "pass word; with = and \"quotes\"",
                                     std::string("\xE4\x00\xFF\r\n", 5), std::string(1000, 'x')};
    for (const std::string& password : passwords) {
        const std::string hash = HashPassword(password);
        EXPECT_TRUE(IsPasswordHash(hash)) << hash;
        EXPECT_TRUE(VerifyPassword(hash, password));
        EXPECT_FALSE(VerifyPassword(hash, password + "x"));
        // The added line end makes the text differ from the password even where the cut changes
        // nothing.
        EXPECT_FALSE(VerifyPassword(hash, password.substr(0, password.size() / 2) + "\n"));
    }
    // A password that differs only behind a NUL byte is another password.
    EXPECT_FALSE(VerifyPassword(HashPassword(std::string("ab\0c", 4)), std::string("ab\0d", 4)));
}

TEST(PasswordHash, EveryHashHasASaltOfItsOwn)
{
    const std::string first = HashPassword("secret");
    const std::string second = HashPassword("secret");
    EXPECT_NE(first, second);
    EXPECT_TRUE(VerifyPassword(second, "secret"));
}

TEST(PasswordHash, TextsThatAreNoHashAcceptNothing)
{
    const std::string hash = HashPassword("secret");
    // The last three are a real hash cut short, lengthened, and split by a NUL byte. Each must be
    // refused without an exception.
    const std::string texts[] = {"",
                                 "secret",
                                 "sealed:abc",
                                 "$argon2id$",
                                 hash.substr(0, hash.size() - 4),
                                 hash + std::string(200, 'A'),
                                 hash.substr(0, 10) + std::string(1, '\0') + hash.substr(10)};
    for (const std::string& text : texts)
        EXPECT_FALSE(VerifyPassword(text, "secret")) << text;
    EXPECT_FALSE(IsPasswordHash(""));
    EXPECT_FALSE(IsPasswordHash("secret"));
    EXPECT_FALSE(IsPasswordHash("sealed:abc"));
}

} // namespace
