#pragma once
// zlib compression of texts and in-memory streams in 8191-byte steps, with progress, abort and a
// short text for zlib's result code.
#include "StreamString.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

struct z_stream_s;

class TCompressor
{
public:
    using TProgressEvent = std::function<void(float percent)>;
    using TResultEvent = std::function<void(const std::string& text, int32_t code)>;

    TCompressor();
    ~TCompressor();
    TCompressor(const TCompressor&) = delete;
    TCompressor& operator=(const TCompressor&) = delete;

    // An empty text when compression failed; see LastResult.
    std::string CompressString(const std::string& text);
    // An empty text when LastResult is not 0.
    std::string DecompressString(const std::string& data);
    // Replace the whole content of the stream; on failure the stream is left empty.
    int32_t CompressStream(TStreamString& stream);
    int32_t DecompressStream(TStreamString& stream);
    // From the input's position to its end, appending to the output. 0 is success.
    int32_t Deflate(TStreamString& input, TStreamString& output, int32_t level);
    int32_t Inflate(TStreamString& input, TStreamString& output);

    // The result of an operation stopped by MaxOutputSize.
    static constexpr int32_t kOutputLimit = -8;

    TProgressEvent OnProgress;
    TResultEvent OnResult;
    int32_t LastResult = 0;
    // Set from OnProgress to stop the running operation with -7.
    bool Abort = false;
    // When not 0, the most bytes an operation may append to its output: the step that would go
    // beyond stops it with kOutputLimit ("Output limit reached!") before it is appended, so a small
    // damaged or hostile input cannot inflate without end.
    uint64_t MaxOutputSize = 0;

private:
    static constexpr size_t kBufferSize = 8191;
    enum class TDirection { Compress, Decompress };

    int32_t Run(TDirection direction, TStreamString& input, TStreamString& output, int32_t level);
    int32_t Begin(TDirection direction, int32_t level);
    int32_t Step(TDirection direction, int flush);
    int32_t End(TDirection direction);
    bool RefillInput();
    size_t WriteOutput();
    void ReportProgress();
    int32_t Report(int32_t result);
    int32_t ReplaceStreamContent(TStreamString& stream, TDirection direction);

    TStreamString* input_ = nullptr;
    TStreamString* output_ = nullptr;
    std::unique_ptr<z_stream_s> zstream_;
    std::string version_;
    int64_t totalInputSize_ = 0;
    size_t outputStart_ = 0;
    bool overLimit_ = false;
    int32_t level_ = 8;
    uint8_t inputBuffer_[kBufferSize] = {};
    uint8_t outputBuffer_[kBufferSize] = {};
};
