/*
 * Checks that secrets sealed with a key file in the user's settings folder open again with that
 * key and no other. SealSecret makes the key when there is none, while OpenSecret only reads it.
 * OpenSecret has three outcomes: the secret, the unchanged text when it carries no seal prefix, or
 * no value when a sealed text cannot be opened.
 */
#include "DebugTrace.h"
#include "SecretSeal.h"
#include "support/TestFolders.h"

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// Each test gets its own settings folder and so its own key.
class SecretSeal : public testing::Test {
protected:
    std::string KeyFile() const { return home.TiraxFolder() + "/secret.key"; }

    // gtest builds a new fixture for each test, so no key is carried from one test to the next.
    TTestConfigHome home;
};

bool IsBase64Text(const std::string& text)
{
    // The cast is needed because isalnum is undefined for negative char values.
    for (const char c : text)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '/' || c == '='))
            return false;
    return true;
}

TEST_F(SecretSeal, SealedSecretsOpenAgainAndArePrintable)
{
    const std::string secrets[] = {"", "secret", "pass word; with = and \"quotes\"", std::string("\xE4\x00\xFF\r\n", 5),
                                   std::string(1000, 'x')};
    for (const std::string& secret : secrets) {
        const std::string sealed = SealSecret(secret);
        EXPECT_TRUE(IsSealedSecret(sealed));
        EXPECT_EQ(sealed.rfind("sealed:", 0), 0u);
        // The prefix "sealed:" has 7 characters; everything behind it must be Base64, which keeps
        // line breaks and control bytes of the secret out of the text.
        EXPECT_TRUE(IsBase64Text(sealed.substr(7))) << sealed;
        EXPECT_EQ(OpenSecret(sealed), secret);
    }
}

TEST_F(SecretSeal, KeyFileIsMadeAtFirstSealForTheOwnerOnly)
{
    ASSERT_FALSE(fs::exists(KeyFile()));
    EXPECT_EQ(OpenSecret("plain"), "plain"); // reading makes no key
    EXPECT_FALSE(fs::exists(KeyFile()));
    SealSecret("x");
    struct stat info {};
    ASSERT_EQ(stat(KeyFile().c_str(), &info), 0);
    // The key is readable and writable by its owner alone, with 32 raw bytes as its full size.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_EQ(info.st_size, 32);
}

TEST_F(SecretSeal, PlainTextIsReadAsItStands)
{
    EXPECT_FALSE(IsSealedSecret("secret"));
    // The prefix is matched with its exact case, so this counts as plain text.
    EXPECT_FALSE(IsSealedSecret("Sealed:abc"));
    EXPECT_EQ(OpenSecret("secret"), "secret");
    EXPECT_EQ(OpenSecret(""), "");
}

TEST_F(SecretSeal, EachSealDiffers)
{
    const std::string first = SealSecret("same");
    const std::string second = SealSecret("same");
    // Equal secrets must not be recognizable by equal sealed texts.
    EXPECT_NE(first, second);
    EXPECT_EQ(OpenSecret(first), "same");
    EXPECT_EQ(OpenSecret(second), "same");
}

TEST_F(SecretSeal, DamagedSealIsNoPasswordAndTheTraceKeepsTheSecret)
{
    const std::string secret = "hunter2-topsecret";
    const std::string sealed = SealSecret(secret);
    std::string flipped = sealed;
    // Index 20 lies behind the 7-character prefix, in the Base64 part. Choosing between A and B
    // makes sure the character really changes.
    flipped[20] = flipped[20] == 'A' ? 'B' : 'A';
    const std::string damaged[] = {flipped, sealed.substr(0, sealed.size() - 8), "sealed:", "sealed:%%%not base64%%%",
                                   sealed + "AAAA"};
    // The trace must be on, or nothing would be captured to check. Mode 2 writes the message
    // without a time stamp.
    SetDebugTraceMode(2);
    for (const std::string& text : damaged) {
        testing::internal::CaptureStderr();
        // A text with the prefix is never handed back as if it were plain, since a caller would
        // then use the damaged seal as the password.
        EXPECT_EQ(OpenSecret(text), std::nullopt) << text;
        const std::string trace = testing::internal::GetCapturedStderr();
        EXPECT_FALSE(trace.empty());
        EXPECT_EQ(trace.find(secret), std::string::npos) << trace;
    }
    SetDebugTraceMode(0);
}

TEST_F(SecretSeal, AnotherKeyDoesNotOpenIt)
{
    const std::string sealed = SealSecret("secret");
    // From here on the settings folder is this second one, which has no key yet.
    TTestConfigHome otherUser;
    EXPECT_EQ(OpenSecret(sealed), std::nullopt); // no key file at all
    SealSecret("other");                         // now a key of its own
    EXPECT_EQ(OpenSecret(sealed), std::nullopt);
}

// The children race to create the key file. If one sealed with a key that then lost the race, its
// secret could not be opened with the key left on disk.
TEST_F(SecretSeal, ProcessesSealingAtOnceAgreeOnOneKey)
{
    constexpr int kProcesses = 6;
    std::vector<pid_t> children;
    for (int i = 0; i < kProcesses; ++i) {
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            // The temporary stream closes at the end of this statement, so the text is in the file
            // before _exit, which flushes nothing.
            std::ofstream(home.File("sealed") + std::to_string(i)) << SealSecret("shared");
            // _exit skips the destructors and exit handlers inherited from the parent, so a child
            // does not run the fixture's cleanup or the rest of the test program.
            _exit(0);
        }
        children.push_back(pid);
    }
    for (const pid_t pid : children) {
        int status = 0;
        // All children must be finished before their files are read.
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    for (int i = 0; i < kProcesses; ++i) {
        std::string sealed;
        std::ifstream(home.File("sealed") + std::to_string(i)) >> sealed;
        EXPECT_EQ(OpenSecret(sealed), "shared") << i;
    }
}

} // namespace
