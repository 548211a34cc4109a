/*
 * Seals short texts with libsodium's secretbox under one random key kept in the configuration
 * folder, and opens them again. Sealing creates the key file on first need, while opening only
 * reads it. The key is loaded from disk for each call and held in a SecretKey that wipes itself on
 * every way out. Helpers report trouble by exception or by a reason text; OpenSecret turns both
 * into a trace line and nullopt, while SealSecret lets the exception reach its caller.
 */
#include "SecretSeal.h"

#include "ConfigFolder.h"
#include "DebugTrace.h"
#include "Exception.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// Both the test in IsSealedSecret and the cut in Unseal depend on this text. With another prefix,
// texts already stored would pass as plain ones.
const std::string kSealedPrefix = "sealed:";
constexpr int kBase64Variant = sodium_base64_VARIANT_ORIGINAL;

// Holds the key and wipes it when it goes.
struct SecretKey {
    unsigned char bytes[crypto_secretbox_KEYBYTES];
    SecretKey() = default;
    SecretKey(const SecretKey&) = delete;
    SecretKey& operator=(const SecretKey&) = delete;
    // sodium_memzero is not optimised away, as a plain memset on a dying object may be.
    ~SecretKey() { sodium_memzero(bytes, sizeof bytes); }
};

void InitSodium()
{
    // sodium_init gives 0 the first time, 1 when already done and -1 on failure. The static keeps
    // the outcome, so after a failure each later call throws without a new attempt.
    static const bool ready = sodium_init() >= 0;
    if (!ready)
        throw Exception("The encryption library cannot be started");
}

std::string KeyFilePath() { return TiraxConfigFolder() + "/secret.key"; }

std::string SystemError(const std::string& what, const std::string& path)
{
    // Reads errno itself, so call it before close, unlink or anything else that may change errno.
    return what + " " + path + ": " + std::strerror(errno);
}

bool WriteAll(int fd, const unsigned char* data, size_t size)
{
    // write may take only part of the data, so the loop goes on from where it stopped.
    while (size > 0) {
        const ssize_t written = write(fd, data, size);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        data += written;
        size -= static_cast<size_t>(written);
    }
    return true;
}

// False when there is no key file; throws when one exists but cannot be read whole.
bool ReadKeyFile(const std::string& path, SecretKey& key)
{
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        // Only a missing file leads to a new key; a permission error, for instance, throws
        // instead.
        if (errno == ENOENT)
            return false;
        throw Exception(SystemError("Cannot read the key file", path));
    }
    size_t got = 0;
    unsigned char extra = 0;
    ssize_t n = 0;
    while (got < sizeof key.bytes && (n = read(fd, key.bytes + got, sizeof key.bytes - got)) > 0)
        got += static_cast<size_t>(n);
    // One more read must meet the end of the file: with a 32-byte key, 31 and 33 bytes are both
    // refused.
    const bool exactSize = got == sizeof key.bytes && read(fd, &extra, 1) == 0;
    close(fd);
    if (!exactSize)
        throw Exception("The key file " + path + " is damaged");
    return true;
}

// The key is written under a temporary name and linked into place, which fails when the file
// exists: of two processes making it at once one wins, and nobody reads a half-written key.
void CreateKeyFile(const std::string& path)
{
    EnsureFolderExists(TiraxConfigFolder());
    SecretKey key;
    crypto_secretbox_keygen(key.bytes);
    const std::string temporary = path + "." + std::to_string(getpid()) + ".tmp";
    const int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        throw Exception(SystemError("Cannot create the key file", temporary));
    // The fsync comes before the link, so the final name does not appear before the key is on
    // disk.
    const bool written = WriteAll(fd, key.bytes, sizeof key.bytes) && fsync(fd) == 0;
    const std::string writeFailure = written ? std::string() : SystemError("Cannot write the key file", temporary);
    close(fd);
    // EEXIST counts as success: another process has put its key in place, and that one is used.
    const bool linked = written && (link(temporary.c_str(), path.c_str()) == 0 || errno == EEXIST);
    const std::string linkFailure = linked ? std::string() : SystemError("Cannot create the key file", path);
    unlink(temporary.c_str());
    if (!written)
        throw Exception(writeFailure);
    if (!linked)
        throw Exception(linkFailure);
}

// A new key is read back from the file instead of being handed over, so the loser of a race gets
// the winner's key.
void LoadOrCreateKey(SecretKey& key)
{
    // The temporary name is per process, so threads of one process take turns.
    static std::mutex creationLock;
    std::lock_guard<std::mutex> guard(creationLock);
    const std::string path = KeyFilePath();
    if (ReadKeyFile(path, key))
        return;
    CreateKeyFile(path);
    if (!ReadKeyFile(path, key))
        throw Exception("The key file " + path + " vanished");
}

std::string ToBase64(const std::vector<unsigned char>& bytes)
{
    // The length includes a closing zero, which the resize below cuts off. A one-byte secret seals
    // to 24 + 16 + 1 = 41 bytes, so 57 is reserved and 56 characters remain.
    std::string text(sodium_base64_encoded_len(bytes.size(), kBase64Variant), '\0');
    sodium_bin2base64(text.data(), text.size(), bytes.data(), bytes.size(), kBase64Variant);
    text.resize(std::strlen(text.c_str()));
    return text;
}

bool FromBase64(const std::string& text, std::vector<unsigned char>& bytes)
{
    bytes.resize(text.size());
    size_t length = 0;
    // With no characters to ignore and no end pointer, a line break or trailing rubbish makes the
    // decoding fail.
    if (sodium_base642bin(bytes.data(), bytes.size(), text.data(), text.size(), nullptr, &length, nullptr, kBase64Variant) != 0)
        return false;
    bytes.resize(length);
    return true;
}

// Opens a sealed text; an empty result with the reason when it does not open.
std::optional<std::string> Unseal(const std::string& text, std::string& reason)
{
    std::vector<unsigned char> sealed;
    if (!FromBase64(text.substr(kSealedPrefix.size()), sealed)) {
        reason = "it is not valid base64";
        return std::nullopt;
    }
    // Nonce and tag take 24 + 16 = 40 bytes, which is exactly a sealed empty text. Anything less
    // would make the subtractions below wrap around.
    if (sealed.size() < crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES) {
        reason = "it is too short";
        return std::nullopt;
    }
    SecretKey key;
    if (!ReadKeyFile(KeyFilePath(), key)) {
        reason = "there is no key file";
        return std::nullopt;
    }
    const unsigned char* nonce = sealed.data();
    const unsigned char* cipher = sealed.data() + crypto_secretbox_NONCEBYTES;
    const size_t cipherLength = sealed.size() - crypto_secretbox_NONCEBYTES;
    std::string plain(cipherLength - crypto_secretbox_MACBYTES, '\0');
    // The tag is checked before anything is decrypted, so a changed text or a wrong key gives no
    // partial result.
    if (crypto_secretbox_open_easy(reinterpret_cast<unsigned char*>(plain.data()), cipher, cipherLength, nonce, key.bytes) != 0) {
        reason = "it was sealed with another key or changed";
        return std::nullopt;
    }
    return plain;
}

} // namespace

std::string SealSecret(const std::string& plain)
{
    InitSodium();
    SecretKey key;
    LoadOrCreateKey(key);
    std::vector<unsigned char> sealed(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES + plain.size());
    unsigned char* nonce = sealed.data();
    // A nonce must not repeat under the same key; 24 random bytes make that practically
    // impossible. It is not secret and travels in front of the ciphertext.
    randombytes_buf(nonce, crypto_secretbox_NONCEBYTES);
    crypto_secretbox_easy(sealed.data() + crypto_secretbox_NONCEBYTES, reinterpret_cast<const unsigned char*>(plain.data()),
                          plain.size(), nonce, key.bytes);
    return kSealedPrefix + ToBase64(sealed);
}

bool IsSealedSecret(const std::string& text)
{
    return text.starts_with(kSealedPrefix);
}

std::optional<std::string> OpenSecret(const std::string& text)
{
    if (!IsSealedSecret(text))
        return text;
    std::string reason;
    std::optional<std::string> plain;
    // A damaged or unreadable key file throws; here that becomes a reason like the others, and
    // plain stays empty.
    try {
        InitSodium();
        plain = Unseal(text, reason);
    } catch (const Exception& e) {
        reason = e.Message;
    }
    if (!plain)
        DebugPrint("A sealed password could not be opened and is ignored: " + reason);
    return plain;
}
