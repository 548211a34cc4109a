/*
 * Drives TCompressor through strings and in-memory streams and checks the data, the zlib-style
 * result code and the callbacks of each operation. Payload sizes sit around the 8191-byte chunk
 * and go up to several megabytes, because chunk edges and output larger than a buffer are where
 * streamed data is easily lost. The string and whole-stream calls must give empty output on
 * failure, so partial data cannot pass for a result. Deflate and Inflate work between two streams,
 * from the current position of the input, and append to the output. Callbacks and limits are set
 * on the compressor before the operation that they should affect.
 */
#include "Compressor.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

// Bytes that deflate cannot shrink much, so the compressed form spans many 8191-byte chunks.
std::string NoisyBytes(size_t count)
{
    std::string bytes(count, '\0');
    // The fixed seed gives the same bytes on every run, so a failure can be repeated.
    uint32_t state = 12345;
    for (char& c : bytes) {
        // Unsigned arithmetic wraps modulo 2^32. From 12345 the first new state is 3554416254,
        // whose top byte is 211, so the first character is 0xD3.
        state = state * 1103515245u + 12345u;
        // The top byte is used because the low bits of such a generator repeat quickly: with an
        // odd factor and an odd addend the lowest bit just alternates, and deflate would find that
        // pattern.
        c = static_cast<char>(state >> 24);
    }
    return bytes;
}

struct RoundTripCase {
    const char* label;
    std::string text;
};

// The sizes 8190, 8191 and 8192 leave a chunk one byte short, fill it exactly, and put a single
// byte into a second one. The text with zero bytes needs its explicit length of 6, since a plain
// literal would end after the "a".
std::vector<RoundTripCase> RoundTripCases()
{
    return {
        {"empty", ""},
        {"short", "abc"},
        {"zero bytes", std::string("a\0b\0\0c", 6)},
        {"one below a chunk", NoisyBytes(8190)},
        {"one chunk", NoisyBytes(8191)},
        {"one above a chunk", NoisyBytes(8192)},
        {"several MB of noise", NoisyBytes(5 * 1024 * 1024)},
        // Shrinks a thousandfold: the last input chunk expands far beyond one output buffer.
        {"several MB of zeros", std::string(8 * 1024 * 1024, '\0')},
        {"several MB of text", [] {
             std::string text;
             // The size is tested before each append, so the text ends slightly above 3 MiB. The
             // changing number keeps neighbouring lines from being identical, while the rest
             // repeats as real XML would.
             while (text.size() < 3 * 1024 * 1024)
                 text += "<Modem><Name>Relay " + std::to_string(text.size() % 977) + "</Name></Modem>\r\n";
             return text;
         }()},
    };
}

TEST(CompressorTest, StringsAndStreamsRoundTrip)
{
    for (const auto& c : RoundTripCases()) {
        SCOPED_TRACE(c.label);
        // A new compressor for each case keeps a LastResult of an earlier case from satisfying the
        // checks.
        TCompressor compressor;
        const std::string packed = compressor.CompressString(c.text);
        EXPECT_EQ(compressor.LastResult, 0);
        // Holds for the empty text too: a zlib stream has a header and a checksum even without
        // content.
        EXPECT_FALSE(packed.empty());
        EXPECT_EQ(compressor.DecompressString(packed), c.text);
        EXPECT_EQ(compressor.LastResult, 0);

        TStreamString stream;
        stream.AppendText(c.text);
        // The stream is packed and unpacked in place. No position is set between the calls, unlike
        // with Deflate, so both must take the whole content themselves.
        EXPECT_EQ(compressor.CompressStream(stream), 0);
        EXPECT_EQ(compressor.DecompressStream(stream), 0);
        EXPECT_EQ(stream.GetText(), c.text);
    }
}

TEST(CompressorTest, DamagedInputFailsAndLeavesNothing)
{
    TCompressor compressor;
    const std::string packed = compressor.CompressString(NoisyBytes(50000));
    std::string flipped = packed;
    // XOR with a nonzero mask is certain to change the byte, and the middle of the data lies well
    // away from the header and the checksum.
    flipped[flipped.size() / 2] = static_cast<char>(flipped[flipped.size() / 2] ^ 0x5A);
    std::string badChecksum = packed;
    // A zlib stream ends with its Adler-32 checksum. With just its last bit changed, all the
    // content decodes first and the error appears at the very end, when output already exists that
    // must be dropped.
    badChecksum.back() = static_cast<char>(badChecksum.back() ^ 1);

    // In zlib's numbering -3 is a data error and -5 a buffer error. Input that merely stops early
    // gives -5, since nothing in it is wrong; cutting 10 bytes removes the four checksum bytes and
    // six before them.
    const struct {
        const char* label;
        std::string data;
        std::vector<int32_t> results; // zlib may see a damaged stream either way
    } cases[] = {
        {"empty", "", {-5}},
        {"not zlib data", "this is plain text, not a zlib stream", {-3}},
        {"truncated", packed.substr(0, packed.size() - 10), {-5}},
        {"header only", packed.substr(0, 2), {-5}},
        {"flipped byte", flipped, {-3, -5}},
        {"bad checksum", badChecksum, {-3}},
    };
    // One compressor serves all cases, so a failed operation must not disturb the next one.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(compressor.DecompressString(c.data), "");
        EXPECT_THAT(c.results, testing::Contains(compressor.LastResult));

        TStreamString stream;
        stream.AppendText(c.data);
        EXPECT_THAT(c.results, testing::Contains(compressor.DecompressStream(stream)));
        // The stream must not keep the damaged input either, as the operation replaces its
        // content.
        EXPECT_EQ(stream.Size(), 0u);
    }
}

TEST(CompressorTest, ReportsResultTextAndCode)
{
    TCompressor compressor;
    std::vector<std::pair<std::string, int32_t>> reports;
    compressor.OnResult = [&](const std::string& text, int32_t code) { reports.emplace_back(text, code); };

    // The inner call runs first, so this line yields two "Ok!" reports, one for packing and one
    // for unpacking.
    compressor.DecompressString(compressor.CompressString("abc"));
    compressor.DecompressString("garbage!");
    compressor.DecompressString("");
    TStreamString input;
    TStreamString output;
    input.AppendText("abc");
    input.SetPosition(0);
    // zlib refuses the level when it sets up the stream, before any data is read. The refusal must
    // still reach OnResult, as the fifth report, and leave the output untouched.
    EXPECT_EQ(compressor.Deflate(input, output, 42), -2); // no such level

    const std::vector<std::pair<std::string, int32_t>> expected = {
        {"Ok!", 0}, {"Ok!", 0}, {"Data error!", -3}, {"Buffer error!", -5}, {"Stream error!", -2}};
    EXPECT_EQ(reports, expected);
    EXPECT_EQ(output.Size(), 0u);
}

// A few kilobytes may inflate to gigabytes: with a bound the operation stops at it, holds no more
// than it, and says so; up to the bound everything passes.
TEST(CompressorTest, InflatingStopsAtTheOutputBound)
{
    const std::string text(1 << 20, 'x');
    TCompressor packer;
    const std::string packed = packer.CompressString(text);
    // A bound of 0 means no limit. The text has 1048576 bytes: a bound of exactly that passes, and
    // 1048575 must already fail, which catches a comparison that is off by one.
    const struct {
        uint64_t bound;
        int32_t result;
    } cases[] = {{0, 0}, {text.size(), 0}, {text.size() - 1, TCompressor::kOutputLimit}, {10000, TCompressor::kOutputLimit}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bound);
        TCompressor compressor;
        compressor.MaxOutputSize = c.bound;
        std::string reported;
        compressor.OnResult = [&reported](const std::string& resultText, int32_t) { reported = resultText; };
        EXPECT_EQ(compressor.DecompressString(packed).size(), c.result == 0 ? text.size() : 0u);
        EXPECT_EQ(compressor.LastResult, c.result);
        EXPECT_EQ(reported, c.result == 0 ? "Ok!" : "Output limit reached!");

        // Appending to a stream that holds data already: only what is appended counts.
        TStreamString input;
        TStreamString output;
        input.AppendText(packed);
        input.SetPosition(0);
        output.AppendText(std::string(5000, 'o'));
        EXPECT_EQ(compressor.Inflate(input, output), c.result);
        // The 5000 bytes already there do not count, so with a bound of 10000 the stream may reach
        // 15000. This is an upper limit and not an exact size, because Inflate may leave the part
        // written before it stopped.
        EXPECT_LE(output.Size(), 5000 + (c.bound == 0 ? text.size() : c.bound));
    }
}

TEST(CompressorTest, IgnoresDataAfterTheEndOfTheStream)
{
    TCompressor compressor;
    const std::string packed = compressor.CompressString("payload");
    EXPECT_EQ(compressor.DecompressString(packed + "trailing bytes"), "payload");
    EXPECT_EQ(compressor.LastResult, 0);
}

TEST(CompressorTest, DeflateAndInflateWorkFromThePositionAndAppend)
{
    TCompressor compressor;
    TStreamString input;
    input.AppendText("skip:kept part");
    // Skips the five characters of "skip:", so that just "kept part" is packed.
    input.SetPosition(5);
    TStreamString packed;
    ASSERT_EQ(compressor.Deflate(input, packed, 9), 0);

    TStreamString framed;
    framed.AppendText("HDR");
    framed.AppendBytes(packed.Memory(), packed.Size());
    // The packed data starts behind the three bytes of "HDR"; read from 0, the header would be
    // taken for zlib data.
    framed.SetPosition(3);
    TStreamString output;
    output.AppendText("before|");
    ASSERT_EQ(compressor.Inflate(framed, output), 0);
    EXPECT_EQ(output.GetText(), "before|kept part");
}

TEST(CompressorTest, ProgressRisesAndEndsAtHundred)
{
    for (const std::string& text : {std::string(), NoisyBytes(100000)}) {
        TCompressor compressor;
        std::vector<float> calls;
        compressor.OnProgress = [&](float percent) { calls.push_back(percent); };
        const std::string packed = compressor.CompressString(text);
        ASSERT_FALSE(calls.empty());
        EXPECT_FLOAT_EQ(calls.back(), 100.0f);
        // Equal neighbours pass, so progress may stand still but not fall. Together with the
        // checks on the first and last call this puts every value between 0 and 100.
        EXPECT_TRUE(std::is_sorted(calls.begin(), calls.end()));
        EXPECT_GE(calls.front(), 0.0f);
        if (!text.empty()) {
            // 100000 bytes make 13 chunks of up to 8191 bytes, so more than two calls are
            // expected.
            EXPECT_GT(calls.size(), 2u); // one per chunk, not only the final call
        }

        calls.clear();
        EXPECT_EQ(compressor.DecompressString(packed), text);
        ASSERT_FALSE(calls.empty());
        EXPECT_FLOAT_EQ(calls.back(), 100.0f);
    }
}

TEST(CompressorTest, AbortFromProgressStopsWithUserAbort)
{
    TCompressor compressor;
    const std::string text = NoisyBytes(100000);
    // Packed before the aborting handler is attached, so that the decompression below has complete
    // input.
    const std::string packed = compressor.CompressString(text);

    std::vector<std::pair<std::string, int32_t>> reports;
    compressor.OnResult = [&](const std::string& message, int32_t code) { reports.emplace_back(message, code); };
    compressor.OnProgress = [&](float percent) {
        // The window makes the abort come after work has begun and before it is finished. A chunk
        // is about 8 percent of this text, so several calls can fall inside it.
        if (percent > 10.0f && percent < 100.0f)
            compressor.Abort = true;
    };

    TStreamString stream;
    stream.AppendText(text);
    EXPECT_EQ(compressor.CompressStream(stream), -7);
    // An abort counts as a failure: neither the original text nor a half-packed form stays in the
    // stream.
    EXPECT_EQ(stream.Size(), 0u);
    EXPECT_EQ(compressor.DecompressString(packed), "");
    EXPECT_EQ(compressor.LastResult, -7);
    const std::vector<std::pair<std::string, int32_t>> expected = {{"User abort!", -7}, {"User abort!", -7}};
    EXPECT_EQ(reports, expected);

    // The next operation starts with the flag cleared.
    compressor.OnProgress = nullptr;
    EXPECT_EQ(compressor.DecompressString(packed), text);
    EXPECT_EQ(compressor.LastResult, 0);
}

} // namespace
