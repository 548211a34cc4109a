// Peak memory of refusing a system file whose text inflates beyond the bound: a small container
// (about 8 MB) of line XML compressed once, 1.6 GB of text by default, read in a child process so
// that its peak resident size (ru_maxrss) is that of the read alone. A text below the bound (1000
// MB against the default 1074 MB) shows what reading one that is taken costs.
//
//   inflation-bound [text megabytes]   (1600)
#include "Exception.h"
#include "MFileContainer.h"

#include <zlib.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

namespace {

using Clock = std::chrono::steady_clock;

double SecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Properties of a system file and a long text value, about 8 kB, repeated: it compresses about
// 400 to 1, as a damaged or hostile file that is only a few megabytes may.
std::string Block()
{
    std::string block;
    for (int i = 0; block.size() < 2000; ++i)
        block += "\t\t\t<Property>\r\n\t\t\t\t<KYVID>1." + std::to_string(i % 16) +
                 "</KYVID>\r\n\t\t\t\t<Value>9600</Value>\r\n\t\t\t\t<SyncNeeded>0</SyncNeeded>\r\n\t\t\t</Property>\r\n";
    return block + "\t\t\t<Text>" + std::string(6000, 'A') + "</Text>\r\n";
}

// The text compressed once, as a system file's text is, built piece by piece: the bench itself
// never holds the text.
std::string CompressedText(uint64_t textSize)
{
    const std::string block = Block();
    std::string compressed;
    z_stream stream{};
    if (deflateInit(&stream, 9) != Z_OK)
        std::abort();
    unsigned char out[1 << 16];
    for (uint64_t fed = 0; fed < textSize;) {
        const uint64_t piece = std::min<uint64_t>(block.size(), textSize - fed);
        fed += piece;
        stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(block.data()));
        stream.avail_in = static_cast<uInt>(piece);
        const int flush = fed == textSize ? Z_FINISH : Z_NO_FLUSH;
        do {
            stream.next_out = out;
            stream.avail_out = sizeof out;
            deflate(&stream, flush);
            compressed.append(reinterpret_cast<char*>(out), sizeof out - stream.avail_out);
        } while (stream.avail_out == 0);
    }
    deflateEnd(&stream);
    return compressed;
}

} // namespace

int main(int argc, char** argv)
{
    const uint64_t textSize = (argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 1600) * 1'000'000;
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("inflation-bound-bench-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    // The suite's keys as shipped: the default bound.
    setenv("XDG_CONFIG_HOME", folder.c_str(), 1);
    const std::string path = (folder / "inflating.sys").string();

    const Clock::time_point built = Clock::now();
    SaveVarovuzaContainer(path, CompressedText(textSize));
    std::printf("container %.1f MB of %.0f MB text, built in %.1f s; bound %.0f MB\n",
                static_cast<double>(std::filesystem::file_size(path)) / 1e6, static_cast<double>(textSize) / 1e6,
                SecondsSince(built), static_cast<double>(SystemTextLimitOf(path)) / 1e6);

    const Clock::time_point read = Clock::now();
    const pid_t child = fork();
    if (child == 0) {
        try {
            const std::optional<std::string> text = ReadVarovuzaContainer(path);
            _exit(text && text->size() == textSize ? 2 : 1);
        } catch (const Exception&) {
            _exit(0); // refused
        }
    }
    int status = 0;
    rusage usage{};
    wait4(child, &status, 0, &usage);
    const int outcome = WIFEXITED(status) ? WEXITSTATUS(status) : 1;
    const double peak = static_cast<double>(usage.ru_maxrss) * 1024.0;
    const bool beyond = textSize > SystemTextLimitOf(path);
    std::printf("read: %s in %.1f s, peak resident %.0f MB = %.2f x the bound\n",
                outcome == 0 ? "refused" : outcome == 2 ? "read whole" : "FAILED", SecondsSince(read), peak / 1e6,
                peak / static_cast<double>(SystemTextLimitOf(path)));
    std::filesystem::remove_all(folder);
    return outcome == (beyond ? 0 : 2) ? 0 : 1;
}
