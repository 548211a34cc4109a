// The bound on what a system file's text may inflate to.
#include "MFileContainer.h"

#include "Exception.h"
#include "Protector.h"
#include "TestFolders.h"
#include "XMLFile.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <sys/resource.h>

namespace {

TEST(FileContainer, TheBoundIsAThousandTimesTheFileAndAtMostTheSuiteLimit)
{
    TTestConfigHome home;
    const struct {
        const char* keys;
        uint64_t fileSize;
        uint64_t bound;
    } cases[] = {
        {"", 1426, 1426000},
        {"", 10'000'000, uint64_t{1} << 30}, // the default limit: 1 GiB
        {"SystemFileTextLimit=5000\n", 1426, 5000},
        {"SystemFileTextLimit=5000000\n", 1426, 1426000},
        {"SystemFileTextLimit=0\n", 1426, 1426000}, // no limit of its own: the default
        {"SystemFileTextLimit=many\n", 1426, 1426000},
        {"", 0, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.keys) + std::to_string(c.fileSize));
        home.WriteSuiteIni(std::string("[Keys]\n") + c.keys);
        EXPECT_EQ(SystemTextLimit(c.fileSize), c.bound);
    }
}

// Deflated bytes of `size` bytes of line XML, made piece by piece: the text itself is never held.
std::string DeflatedText(size_t size)
{
    std::string piece;
    while (piece.size() < (1u << 20))
        piece += "\t\t<Property>\r\n\t\t\t<Value>0</Value>\r\n\t\t</Property>\r\n";
    z_stream stream{};
    EXPECT_EQ(deflateInit(&stream, 9), Z_OK);
    std::string packed;
    char out[1 << 16];
    for (size_t fed = 0; fed < size; fed += piece.size()) {
        const bool last = fed + piece.size() >= size;
        stream.next_in = reinterpret_cast<Bytef*>(piece.data());
        stream.avail_in = static_cast<uInt>(piece.size());
        do {
            stream.next_out = reinterpret_cast<Bytef*>(out);
            stream.avail_out = sizeof out;
            deflate(&stream, last ? Z_FINISH : Z_NO_FLUSH);
            packed.append(out, sizeof out - stream.avail_out);
        } while (stream.avail_out == 0);
    }
    deflateEnd(&stream);
    return packed;
}

long PeakResidentKilobytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// A system file of a few kilobytes whose text, compressed twice, would fill half a gigabyte: it is
// refused with its name and bound, and reading it never holds much more than the bound.
TEST(FileContainer, ASmallFileThatInflatesBeyondTheBoundIsRefused)
{
    TTestConfigHome home;
    const std::string path = home.File("bomb.vrx");
    {
        TProtector protector;
        protector.Key = SystemFileProtectorKey();
        protector.FileID = "VAROVUZA";
        protector.UseFileID = true;
        protector.CompressData = true;
        protector.SaveToFile(path, DeflatedText(size_t{512} << 20));
    }
    const uint64_t fileSize = home.ReadFile("bomb.vrx").size();
    ASSERT_LT(fileSize, 64u * 1024);
    const uint64_t bound = 1000 * fileSize;

    const long before = PeakResidentKilobytes();
    for (const bool asDocument : {true, false}) {
        SCOPED_TRACE(asDocument);
        try {
            if (asDocument) {
                TXMLFile document;
                ReadSystemDocument(path, document);
            } else {
                ReadVarovuzaContainer(path);
            }
            ADD_FAILURE() << "read";
        } catch (const Exception& error) {
            EXPECT_EQ(error.Message,
                      "The file " + path + " is refused: its text inflates beyond the bound of " + std::to_string(bound) + " bytes.");
        }
    }
    EXPECT_TRUE(IsVarovuzaContainer(path));
    // A few copies of the bound at most (growth of the buffer, its copy), never the half gigabyte.
    const long grown = PeakResidentKilobytes() - before;
    EXPECT_LT(grown, static_cast<long>(8 * bound / 1024 + 16 * 1024)) << "bound " << bound << " bytes, peak grew " << grown << " kB";
}

} // namespace
