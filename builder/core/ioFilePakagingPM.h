#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "common/ParallelFor.h"
#include "common/Status.h"

namespace builder {

// The zlib packaging of the native model file: the whole model text as one zlib stream
// (RFC 1950) at compression level 9.

// Input bytes per independently deflated block. Each block is primed with the 32 KiB before
// it, so the ratio stays within a fraction of a percent of one-piece compression, and the
// block size never depends on the thread count, so the packed bytes do not either.
inline constexpr std::size_t kPackBlockBytes = 128 * 1024;

// The most text a model file may unpack to. A model holds at most 2000 frames of 8192 rows; a
// point line is at most 46 characters (two 15-character reals, a 4-digit row and frame, a flag,
// four blanks and CR LF); the texture at most 2048 x 2048 lines of "255 255 255" and CR LF; the
// header, history and source name stay well inside the 1 MiB added for them. Anything larger
// is not a model file but a damaged or hostile one, and must not fill the memory.
inline constexpr std::size_t kMaxModelTextBytes =
    std::size_t{2000} * 8192 * 46 + std::size_t{2048} * 2048 * 13 + (std::size_t{1} << 20);

// Receives the packed stream piece by piece, in order, on the calling thread, with the number
// of input bytes packed so far and the total. Returning false stops the packing (a cancel).
using PackedPieceSink =
    std::function<bool(std::string_view piece, std::size_t packedInput, std::size_t totalInput)>;

// Compresses `text` as one zlib stream (RFC 1950: header 78 DA, deflate data, Adler-32 of
// `text`) at level 9, and hands the stream to `sink` in pieces. The text is cut into blocks of
// kPackBlockBytes that are deflated on `threads` threads at once, each block ended by a sync
// flush (the last by the final block), and the blocks' Adler-32 sums are combined; any zlib
// inflate reads the result as one stream, and the bytes are the same for every thread count.
// Fails when zlib reports an error or memory runs out (nothing more reaches `sink`), or when
// `sink` returned false (the message then says the packing was cancelled).
common::Status DeflateZlibStream(std::string_view text, unsigned threads,
                                 const PackedPieceSink& sink);

struct PackedBlock;

// DeflateZlibStream for a text that is still being written, so packing runs while the rest is
// formatted. The text must not move while the deflater lives (reserve it first): the workers
// read it in place. The packed bytes are the same however the writing and packing interleave.
class ParallelDeflater {
public:
    // Starts `threads` workers on `text`; they wait for published bytes.
    ParallelDeflater(const char* text, unsigned threads);
    ParallelDeflater(const ParallelDeflater&) = delete;
    ParallelDeflater& operator=(const ParallelDeflater&) = delete;
    // Stops the workers; whatever was not handed to a sink is dropped.
    ~ParallelDeflater();

    // The first `ready` bytes of the text are final.
    void Publish(std::size_t ready);

    // The text holds `total` bytes in all; hands the whole stream to `sink` on the calling thread,
    // as DeflateZlibStream does, and stops the workers.
    common::Status Finish(std::size_t total, const PackedPieceSink& sink);

private:
    void Work();
    void Abandon();

    const char* m_text;
    std::mutex m_lock;
    std::condition_variable m_changed;
    std::vector<PackedBlock> m_blocks;
    std::size_t m_ready = 0;
    std::size_t m_total = 0;
    std::size_t m_next = 0;
    bool m_finished = false;
    bool m_stop = false;
    bool m_zlibFailed = false;
    std::exception_ptr m_failure;
    std::vector<std::jthread> m_workers; // last, so they are joined before the rest goes
};

// DeflateZlibStream collected into one string.
common::Result<std::string> PackText(std::string_view text, unsigned threads = common::kAllCores);

// Decompresses one zlib stream into `text` (replaced). Fails, with `text` emptied, when the
// stream is damaged or truncated, when its Adler-32 sum does not match, when bytes follow the
// end of the stream, or as soon as the output would pass `maxBytes` (checked while inflating,
// so a small hostile file never expands in memory). `name` names the source in messages.
common::Status InflateZlibStream(std::string_view packed, std::size_t maxBytes,
                                 const std::string& name, std::string& text);

// Reads `source` whole, packs it as DeflateZlibStream does and writes the stream to `target`
// (replacing it through a temporary file; source and target may be the same file). On any
// failure the target is left as it was.
common::Status PackFile(const std::filesystem::path& source, const std::filesystem::path& target,
                        unsigned threads = common::kAllCores);

// Deletes `target`, then reads `source` whole, unpacks it (at most kMaxModelTextBytes) and
// writes the text to `target` through a temporary file renamed into place. The target is a
// scratch copy for the reader, so it is not flushed to disk. On failure `target` does not
// exist, so a reader never takes an older unpacked text for this file's.
common::Status UnpackFile(const std::filesystem::path& source, const std::filesystem::path& target);

// Reads `source` whole and unpacks it into `text` (at most kMaxModelTextBytes), without a
// scratch file: the model-file open reads the text from memory.
common::Status UnpackModelText(const std::filesystem::path& source, std::string& text);

} // namespace builder
