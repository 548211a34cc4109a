/*
 * Runs zlib's deflate or inflate over in-memory streams through two fixed buffers. Every operation
 * ends up in Run, which opens the zlib stream, feeds it chunk by chunk, stores the output after
 * each step, finishes, closes and reports. The zlib state, the buffers and the stream pointers are
 * members shared by the helpers, so an object handles one operation at a time and must not be
 * started again from its progress handler.
 */
#include "Compressor.h"

#include <zlib.h>

#include <utility>

namespace {

// Below zlib's own codes, which run from -1 to -6, so it cannot be mistaken for one of them.
constexpr int32_t kUserAbort = -7;

std::string ResultText(int32_t code)
{
    switch (code) {
    case Z_OK:
    case Z_STREAM_END:
        return "Ok!";
    case Z_NEED_DICT:
        return "Preset dictionary is needed!";
    case Z_ERRNO:
        return "Num error!";
    case Z_STREAM_ERROR:
        return "Stream error!";
    case Z_DATA_ERROR:
        return "Data error!";
    case Z_MEM_ERROR:
        return "Memory error!";
    case Z_BUF_ERROR:
        return "Buffer error!";
    case Z_VERSION_ERROR:
        return "Version error!";
    case kUserAbort:
        return "User abort!";
    case TCompressor::kOutputLimit:
        return "Output limit reached!";
    default:
        return "Unkown...";
    }
}

} // namespace

TCompressor::TCompressor()
    : zstream_(std::make_unique<z_stream_s>()),
      // The headers we were built with; zlib checks them against the library actually loaded.
      version_(ZLIB_VERSION)
{
    zstream_->zalloc = Z_NULL;
    zstream_->zfree = Z_NULL;
    zstream_->opaque = Z_NULL;
}

TCompressor::~TCompressor() = default;

std::string TCompressor::CompressString(const std::string& text)
{
    TStreamString stream;
    stream.AppendText(text);
    // The code is not returned: a failed run leaves the stream empty, and the caller reads
    // LastResult.
    CompressStream(stream);
    return stream.TakeText();
}

std::string TCompressor::DecompressString(const std::string& data)
{
    TStreamString input;
    TStreamString output;
    input.AppendText(data);
    input.SetPosition(0);
    Inflate(input, output);
    // Output written before an error is dropped, so a caller does not get part of a text.
    return LastResult == Z_OK ? output.TakeText() : std::string();
}

int32_t TCompressor::CompressStream(TStreamString& stream)
{
    return ReplaceStreamContent(stream, TDirection::Compress);
}

int32_t TCompressor::DecompressStream(TStreamString& stream)
{
    return ReplaceStreamContent(stream, TDirection::Decompress);
}

int32_t TCompressor::ReplaceStreamContent(TStreamString& stream, TDirection direction)
{
    TStreamString source;
    TStreamString target;
    // The bytes are copied because the stream is cleared before the run. The result moves in only
    // on success, which is why a failure leaves it empty.
    source.AppendBytes(stream.Memory(), stream.Size());
    source.SetPosition(0);
    stream.Clear();
    Run(direction, source, target, level_);
    if (LastResult == Z_OK)
        stream = std::move(target);
    return LastResult;
}

int32_t TCompressor::Deflate(TStreamString& input, TStreamString& output, int32_t level)
{
    return Run(TDirection::Compress, input, output, level);
}

int32_t TCompressor::Inflate(TStreamString& input, TStreamString& output)
{
    return Run(TDirection::Decompress, input, output, 0);
}

int32_t TCompressor::Run(TDirection direction, TStreamString& input, TStreamString& output, int32_t level)
{
    // Cleared at every start, so setting Abort before the call has no effect.
    Abort = false;
    overLimit_ = false;
    input_ = &input;
    output_ = &output;
    // MaxOutputSize bounds what this run appends, not what the output held before.
    outputStart_ = output.Size();
    totalInputSize_ = static_cast<int64_t>(input.Size());
    zstream_->next_in = inputBuffer_;
    // Nothing to read yet, which makes the first RefillInput fetch a chunk.
    zstream_->avail_in = 0;
    zstream_->next_out = outputBuffer_;
    zstream_->avail_out = kBufferSize;

    // zlib leaves the stream unusable when its initialisation fails, so stop there.
    int32_t result = Begin(direction, level);
    if (result != Z_OK) {
        input_ = output_ = nullptr;
        return Report(result);
    }
    while (RefillInput()) {
        result = Step(direction, Z_NO_FLUSH);
        WriteOutput();
        if (result != Z_OK || Abort || overLimit_)
            break;
        ReportProgress();
    }
    // Also entered after an error or the end of the data, where inflate repeats its code. Deflate
    // returns Z_OK while output is left, so the loop goes on until Z_STREAM_END. A truncated input
    // to inflate ends here as Z_BUF_ERROR.
    while (!overLimit_) {
        result = Step(direction, Z_FINISH);
        // WriteOutput stands first so that the bytes of the last step are stored even when the
        // result ends the loop.
        if (WriteOutput() == 0 || result != Z_OK || Abort)
            break;
    }
    // Sent after failures too, and before Abort is examined, so a handler that sets Abort here
    // still turns the result into -7.
    if (OnProgress)
        OnProgress(100.0f);
    End(direction);
    input_ = output_ = nullptr;
    if (Abort)
        result = kUserAbort;
    else if (overLimit_)
        result = kOutputLimit;
    return Report(result);
}

int32_t TCompressor::Begin(TDirection direction, int32_t level)
{
    const int size = static_cast<int>(sizeof(z_stream));
    // The functions behind zlib's init macros, called directly to pass the stored version and the
    // structure's size, which zlib checks.
    if (direction == TDirection::Compress)
        return deflateInit_(zstream_.get(), level, version_.c_str(), size);
    return inflateInit_(zstream_.get(), version_.c_str(), size);
}

int32_t TCompressor::Step(TDirection direction, int flush)
{
    return direction == TDirection::Compress ? deflate(zstream_.get(), flush) : inflate(zstream_.get(), flush);
}

int32_t TCompressor::End(TDirection direction)
{
    return direction == TDirection::Compress ? deflateEnd(zstream_.get()) : inflateEnd(zstream_.get());
}

// True while input remains: reads the next chunk once zlib has taken the last one.
bool TCompressor::RefillInput()
{
    // A chunk zlib has taken only in part, because the output buffer filled up, is kept for the
    // next step.
    if (zstream_->avail_in == 0) {
        zstream_->next_in = inputBuffer_;
        zstream_->avail_in = static_cast<uInt>(input_->ReadBytes(inputBuffer_, kBufferSize));
    }
    return zstream_->avail_in > 0;
}

// Bytes appended; 0 also when they would go beyond MaxOutputSize (overLimit_ then says so).
size_t TCompressor::WriteOutput()
{
    size_t filled = kBufferSize - zstream_->avail_out;
    if (filled > 0) {
        if (MaxOutputSize == 0) {
            output_->AppendBytes(outputBuffer_, filled);
        } else if (output_->Size() - outputStart_ + filled > MaxOutputSize) {
            // The whole step is refused, not trimmed: with a bound of 10000, the first 8191 bytes
            // are stored and a second full buffer, making 16382, is not.
            overLimit_ = true;
            filled = 0;
        } else {
            // The output's memory grows with the bound in view: a refused input costs the bound,
            // not twice it.
            output_->AppendBytesWithin(outputBuffer_, filled, static_cast<size_t>(outputStart_ + MaxOutputSize));
        }
        zstream_->next_out = outputBuffer_;
        zstream_->avail_out = kBufferSize;
    }
    return filled;
}

void TCompressor::ReportProgress()
{
    if (!OnProgress)
        return;
    if (totalInputSize_ == 0) {
        OnProgress(100.0f);
        return;
    }
    const double consumed = static_cast<double>(zstream_->total_in);
    // The total is the input's full size, so a run starting midway stays below 100 until Run sends
    // the final 100.
    OnProgress(static_cast<float>(consumed * 100.0 / static_cast<double>(totalInputSize_)));
}

int32_t TCompressor::Report(int32_t result)
{
    // The normal end of a stream counts as success, so callers need to compare with 0 alone.
    if (result == Z_STREAM_END)
        result = Z_OK;
    // Stored before the event, so the handler can already read it.
    LastResult = result;
    if (OnResult)
        OnResult(ResultText(result), result);
    return result;
}
