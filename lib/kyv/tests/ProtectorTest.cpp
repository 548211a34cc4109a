/*
 * Saves containers to a temporary folder, damages or patches some of them, and checks what a
 * reader makes of the result. A container is a 48-byte header, two body bytes for each stored byte
 * and a two-byte checksum, so N stored bytes make a file of 2N + 50. Make sets up a protector,
 * Save and Load work on copies of it, and WriteSealed renews the checksum so that a patched header
 * reaches the later checks. A refused load shows in ValidKeyFile, Fault and FaultText, while a
 * save that cannot write throws.
 */
#include "Protector.h"

#include "Exception.h"
#include "TestFolders.h"
#include "TiraxBase.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// These have to equal the values SetUp writes to Suite.ini, or WriteSealed would seal with a
// checksum the reader refuses.
constexpr uint16_t kCrcInitial = 0x1D0F;
constexpr uint16_t kCrcFinalXor = 0x5555;
constexpr size_t kEmptyContainerSize = 50;

// Every test runs with checksum values of its own from Suite.ini, so that it can reseal a file it
// patched, and so that the values are shown to come from there.
class ProtectorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder.WriteSuiteIni("[Keys]\nProtectorCrcInitial=0x1D0F\nProtectorCrcFinalXor=0x5555\n");
    }

    static TProtector Make(bool compress, bool useFileId, const std::string& fileId, const std::string& key = "SECRET_KEY")
    {
        TProtector protector;
        protector.Key = key;
        protector.FileID = fileId;
        protector.UseFileID = useFileId;
        protector.CompressData = compress;
        return protector;
    }

    std::string Save(TProtector protector, const std::string& data, const std::string& name = "file.bin")
    {
        protector.SaveToFile(folder.File(name), data);
        return folder.ReadFile(name);
    }

    // Writes bytes after recomputing their closing checksum.
    void WriteSealed(std::string bytes, const std::string& name = "file.bin")
    {
        // The subtraction is unsigned, so bytes has to hold at least the two checksum bytes.
        const size_t checked = bytes.size() - 2;
        const uint16_t crc = TiraxBase::CountCRC(reinterpret_cast<const unsigned char*>(bytes.data()),
                                                 static_cast<uint32_t>(checked), kCrcInitial, 0x1021, 1, 1, kCrcFinalXor);
        // The checksum is stored high byte first, unlike the header numbers, which PutUInt32
        // writes low byte first.
        bytes[checked] = static_cast<char>(crc >> 8);
        bytes[checked + 1] = static_cast<char>(crc & 0xFF);
        folder.WriteFile(name, bytes);
    }

    // Low byte first: 0x80000003 becomes 03 00 00 80. Header offset 8 holds the stored size N and
    // offset 12 the compression flag.
    static void PutUInt32(std::string& bytes, size_t offset, uint32_t value)
    {
        for (size_t i = 0; i < 4; ++i)
            bytes[offset + i] = static_cast<char>(value >> (8 * i));
    }

    TProtector Load(TProtector protector, const std::string& name = "file.bin")
    {
        protector.LoadFromFile(folder.File(name));
        return protector;
    }

    TTestConfigHome folder;
};

struct RoundTripCase {
    const char* label;
    bool compress;
    bool useFileId;
    std::string key;
    std::string data;
};

TEST_F(ProtectorTest, SavedDataLoadsBackWithTheSameSettings)
{
    const std::string text = "<SYSTEM>\r\n\t<NAME>Harbour network</NAME>\r\n</SYSTEM>\r\n";
    const RoundTripCase cases[] = {
        {"plain", false, false, "SECRET_KEY", text},
        {"compressed", true, false, "SECRET_KEY", text},
        {"file ID", false, true, "SECRET_KEY", text},
        {"file ID and compressed", true, true, "SECRET_KEY", text},
        {"zero bytes and high bytes", false, false, "SECRET_KEY", std::string("a\0\xff\x80z", 5)},
        {"key shorter and longer than data", false, false, "K", "abcdef"},
        {"empty key leaves the data unmixed but readable", false, false, "", text},
        {"large compressed", true, true, "SECRET_KEY", std::string(200000, 'x') + text},
    };
    for (const RoundTripCase& c : cases) {
        SCOPED_TRACE(c.label);
        const TProtector writer = Make(c.compress, c.useFileId, "System File", c.key);
        const std::string file = Save(writer, c.data);

        const TProtector reader = Load(Make(c.compress, c.useFileId, "System File", c.key));
        EXPECT_TRUE(reader.ValidKeyFile());
        EXPECT_EQ(reader.Data(), c.data);
        // DataSize counts what is stored, after compression and with the identification line, not
        // the length of c.data.
        EXPECT_EQ(file.size(), 2 * size_t{reader.Header().DataSize} + kEmptyContainerSize);
        EXPECT_EQ(reader.Header().Compressed, c.compress ? 1u : 0u);
        // The length of "System File" is in the header even in the cases that do not use the
        // identification.
        EXPECT_EQ(reader.Header().FileIdLength, 11u);
        // Compression would hide the word by itself and an empty key does not mix the bytes, so
        // neither says anything about mixing.
        if (!c.compress && !c.key.empty()) {
            EXPECT_EQ(file.find("Harbour"), std::string::npos) << "the text shows in the file";
        }
    }
}

TEST_F(ProtectorTest, WritesTheFixedHeaderLayout)
{
    const std::string file = Save(Make(false, true, "X"), "abc");
    ASSERT_EQ(file.size(), 2 * 6 + kEmptyContainerSize); // X CR LF a b c
    // The explicit length of 20 is needed because a text built from the literal alone would end at
    // its first zero byte. The third number is 6, for X, CR, LF and abc; the fifth is 1, the
    // length of X.
    const std::string expectedHeader = std::string("\xC1\x02\0\0" "\0\x01\0\0" "\x06\0\0\0" "\0\0\0\0" "\x01\0\0\0", 20)
                                       + std::string(28, '\0');
    EXPECT_EQ(file.substr(0, 48), expectedHeader);
}

TEST_F(ProtectorTest, FileIdIsComparedOrTakenFromTheFile)
{
    Save(Make(false, true, "X"), "abc");

    const TProtector same = Load(Make(false, true, "X"));
    EXPECT_TRUE(same.ValidKeyFile());
    EXPECT_EQ(same.Data(), "abc");

    const TProtector other = Load(Make(false, true, "Y"));
    EXPECT_FALSE(other.ValidKeyFile());
    // A wrong identification still hands out the data, unlike the other faults tested here, so
    // callers have to look at ValidKeyFile and not at Data alone.
    EXPECT_EQ(other.Data(), "abc");
    EXPECT_EQ(other.Fault(), TProtectorFault::FileID);
    EXPECT_EQ(same.Fault(), TProtectorFault::None);

    const TProtector lowerCase = Load(Make(false, true, "x"));
    EXPECT_FALSE(lowerCase.ValidKeyFile());

    TProtector passive = Make(false, true, "");
    // In passive mode FileID is a result of the load: the reader takes over the identification it
    // finds instead of comparing.
    passive.PassiveFileID = true;
    passive = Load(std::move(passive));
    EXPECT_TRUE(passive.ValidKeyFile());
    EXPECT_EQ(passive.FileID, "X");
    EXPECT_EQ(passive.Data(), "abc");

    // Without UseFileID the identification is part of the data.
    const TProtector ignoring = Load(Make(false, false, "Y"));
    EXPECT_TRUE(ignoring.ValidKeyFile());
    EXPECT_EQ(ignoring.Data(), "X\r\nabc");
}

TEST_F(ProtectorTest, CompressionFollowsTheFileNotTheReader)
{
    Save(Make(true, false, ""), "compressed text");
    const TProtector reader = Load(Make(false, false, ""));
    EXPECT_TRUE(reader.ValidKeyFile());
    EXPECT_EQ(reader.Data(), "compressed text");
}

TEST_F(ProtectorTest, TwoSavesDifferButLoadAlike)
{
    const std::string first = Save(Make(false, false, ""), "same data, other pads", "first.bin");
    const std::string second = Save(Make(false, false, ""), "same data, other pads", "second.bin");
    // Equal input gives different bytes, so a saved file cannot be tested against fixed bytes
    // beyond its header.
    EXPECT_NE(first, second);
    EXPECT_EQ(Load(Make(false, false, ""), "first.bin").Data(), "same data, other pads");
    EXPECT_EQ(Load(Make(false, false, ""), "second.bin").Data(), "same data, other pads");
}

TEST_F(ProtectorTest, HeaderConstantsAreNotChecked)
{
    std::string file = Save(Make(false, false, ""), "abc");
    PutUInt32(file, 0, 0xDEADBEEF);
    PutUInt32(file, 4, 7);
    // Without a new checksum the load would fail on that and say nothing about the first two
    // numbers.
    WriteSealed(file);
    const TProtector reader = Load(Make(false, false, ""));
    EXPECT_TRUE(reader.ValidKeyFile());
    EXPECT_EQ(reader.Data(), "abc");
}

struct RefusalCase {
    const char* label;            // and the container's own reason
    std::function<void(std::string&)> damage; // applied to a valid 2 * 3 + 50 byte file of "abc"
    bool reseal;
    TProtectorFault fault;        // the check that failed
};

TEST_F(ProtectorTest, DamagedFilesAreRefusedWithEmptyData)
{
    // The undamaged file has 56 bytes. N = 4 would call for 58. N = 0x80000003 doubled is
    // 0x100000006, whose low 32 bits are 6, so 32-bit arithmetic would arrive at 56 and accept it.
    // The two files of changed length are not resealed and still report Size, so the size is
    // checked before the checksum.
    const RefusalCase cases[] = {
        {"Invalid file size! (51 bytes)", [](std::string& f) { f.resize(51); }, false, TProtectorFault::Size},
        {"Invalid file size! (one byte more)", [](std::string& f) { f.push_back('\0'); }, false, TProtectorFault::Size},
        {"Invalid file size! (N claims more than the file holds)", [](std::string& f) { PutUInt32(f, 8, 4); }, true,
         TProtectorFault::Size},
        {"Invalid file size! (2N+50 would match in 32 bits)", [](std::string& f) { PutUInt32(f, 8, 0x80000003); }, true,
         TProtectorFault::Size},
        {"Invalid CRC! (last byte changed)", [](std::string& f) { f.back() = static_cast<char>(f.back() ^ 1); }, false,
         TProtectorFault::Checksum},
        {"Invalid CRC! (a body byte changed)", [](std::string& f) { f[49] = static_cast<char>(f[49] ^ 0x40); }, false,
         TProtectorFault::Checksum},
        {"Invalid compression data! (flag on plain data)", [](std::string& f) { PutUInt32(f, 12, 1); }, true,
         TProtectorFault::Compression},
    };
    for (const RefusalCase& c : cases) {
        SCOPED_TRACE(c.label);
        std::string file = Save(Make(false, false, ""), "abc");
        c.damage(file);
        if (c.reseal)
            WriteSealed(file);
        else
            folder.WriteFile("file.bin", file);
        const TProtector reader = Load(Make(false, false, ""));
        EXPECT_FALSE(reader.ValidKeyFile());
        EXPECT_EQ(reader.Data(), "");
        EXPECT_EQ(reader.Fault(), c.fault);
        // True when the label begins with the fault text; the part in brackets only tells the
        // cases apart.
        EXPECT_EQ(std::string(c.label).rfind(reader.FaultText(), 0), 0u) << reader.FaultText();
    }
}

// A small compressed payload may stand for any amount of data: with a bound, no more than that
// is taken, and the load says why it failed.
TEST_F(ProtectorTest, APayloadInflatingBeyondTheBoundIsRefused)
{
    const std::string data(100000, 'z');
    Save(Make(true, false, ""), data);
    // 0 sets no bound, 100000 is exactly enough and 99999 is one byte short.
    for (const uint64_t bound : {uint64_t{0}, uint64_t{100000}, uint64_t{99999}}) {
        SCOPED_TRACE(bound);
        TProtector reader = Make(false, false, "");
        reader.MaxDataSize = bound;
        reader = Load(std::move(reader));
        const bool within = bound == 0 || bound >= data.size();
        EXPECT_EQ(reader.ValidKeyFile(), within);
        EXPECT_EQ(reader.Data().size(), within ? data.size() : 0u);
        EXPECT_EQ(reader.Fault(), within ? TProtectorFault::None : TProtectorFault::OverLimit);
    }
}

TEST_F(ProtectorTest, EmptyDataMakesAFileThatCannotBeLoaded)
{
    // Saving nothing works and leaves a file with N = 0, which a load then refuses.
    const std::string file = Save(Make(false, false, ""), "");
    EXPECT_EQ(file.size(), kEmptyContainerSize);
    EXPECT_FALSE(Load(Make(false, false, "")).ValidKeyFile());
}

TEST_F(ProtectorTest, FailedLoadKeepsTheHeaderOfTheFile)
{
    std::string file = Save(Make(false, false, ""), "abc");
    // 2 * 1234 + 50 is 2518, far from the 56 bytes present, so the load fails, yet the header it
    // read stays available.
    PutUInt32(file, 8, 1234);
    folder.WriteFile("file.bin", file);
    EXPECT_EQ(Load(Make(false, false, "")).Header().DataSize, 1234u);
}

TEST_F(ProtectorTest, MissingOrPlainFilesAreNotContainers)
{
    // Bytes 8 to 11 of this text are CR, LF, < and /, which read as N give 0x2F3C0A0D, far too
    // much for a file of 121 bytes.
    folder.WriteFile("plain.xml", "<SYSTEM>\r\n</SYSTEM>\r\n" + std::string(100, ' '));
    for (const char* name : {"missing.bin", "plain.xml"}) {
        SCOPED_TRACE(name);
        const TProtector reader = Load(Make(false, false, ""), name);
        EXPECT_FALSE(reader.ValidKeyFile());
        EXPECT_EQ(reader.Data(), "");
        // One side has to be a std::string, since == on two char pointers would compare addresses.
        EXPECT_EQ(reader.Fault(), name == std::string("missing.bin") ? TProtectorFault::Unreadable : TProtectorFault::Size);
    }
}

TEST_F(ProtectorTest, ChecksumValuesComeFromTheSuiteSettings)
{
    Save(Make(false, false, ""), "abc");
    folder.WriteSuiteIni("[Keys]\n"); // the suite's defaults from now on
    // The file was sealed with the values from SetUp, which the rewritten settings no longer name.
    EXPECT_FALSE(Load(Make(false, false, "")).ValidKeyFile());

    Save(Make(false, false, ""), "abc");
    EXPECT_TRUE(Load(Make(false, false, "")).ValidKeyFile());
}

// System files of every version share one key; a site may set its own in Suite.ini.
TEST_F(ProtectorTest, SystemFileKeyIsTheSharedOneUnlessTheSuiteSettingsSayOtherwise)
{
    EXPECT_EQ(SystemFileProtectorKey(), "Devevedo");
    folder.WriteSuiteIni("[Keys]\nSystemFileKey=SiteKey1\n");
    EXPECT_EQ(SystemFileProtectorKey(), "SiteKey1");
}

TEST_F(ProtectorTest, SaveToAMissingFolderRaisesAndClears)
{
    TProtector protector = Make(false, false, "");
    Save(protector, "abc");
    protector.LoadFromFile(folder.File("file.bin"));
    ASSERT_TRUE(protector.ValidKeyFile());
    EXPECT_THROW(protector.SaveToFile(folder.File("no/such/folder/file.bin"), "abc"), Exception);
    // The failed save also drops what was loaded before, so old data cannot pass for the result.
    EXPECT_FALSE(protector.ValidKeyFile());
    EXPECT_EQ(protector.Data(), "");
}

TEST_F(ProtectorTest, ClearForgetsTheLastFile)
{
    TProtector protector = Make(false, false, "");
    Save(protector, "abc");
    protector.LoadFromFile(folder.File("file.bin"));
    protector.Clear();
    EXPECT_FALSE(protector.ValidKeyFile());
    EXPECT_EQ(protector.Data(), "");
    // Clear resets the header too, whereas a failed load keeps the one it read.
    EXPECT_EQ(protector.Header().DataSize, 0u);
}

} // namespace
