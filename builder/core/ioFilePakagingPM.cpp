#include "builder/core/ioFilePakagingPM.h"

#include "common/AtomicFile.h"
#include "common/WholeFile.h"

#include <libdeflate.h>
#include <zlib.h>

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <memory>
#include <mutex>
#include <new>
#include <thread>
#include <vector>

using namespace common;

namespace builder {

// One deflated block (declared with ParallelDeflater) and its Adler-32.
struct PackedBlock {
    std::string bytes;
    uLong adler = 0;
    std::size_t size = 0; // input bytes
    bool done = false;
};

namespace {

constexpr int kLevel = 9;
constexpr int kWindowBits = 15; // deflate's largest window, 32 KiB
constexpr std::size_t kWindowBytes = 32 * 1024;
constexpr int kMemLevel = 8; // zlib's default; 9 buys nothing on text
// Header of a zlib stream with a 32 KiB window, deflate and "maximum compression" level bits;
// the two bytes read as a number divide by 31, as the format asks.
constexpr unsigned char kZlibHeader[2] = {0x78, 0xDA};

// A worker's deflate state, set up once and reset for each block.
class RawDeflater {
public:
    RawDeflater()
    {
        std::memset(&m_stream, 0, sizeof m_stream);
        m_ready = deflateInit2(&m_stream, kLevel, Z_DEFLATED, -kWindowBits, kMemLevel,
                               Z_DEFAULT_STRATEGY) == Z_OK;
    }
    RawDeflater(const RawDeflater&) = delete;
    RawDeflater& operator=(const RawDeflater&) = delete;
    ~RawDeflater()
    {
        if (m_ready)
            deflateEnd(&m_stream);
    }

    // Deflates `block` primed with `dictionary` (the bytes before it); the last block of the
    // stream ends with the final-block mark, every other one with a sync flush, which ends it
    // on a byte boundary so the next block's bits can follow it as they are.
    bool Deflate(std::string_view dictionary, std::string_view block, bool last, std::string& out)
    {
        if (!m_ready || deflateReset(&m_stream) != Z_OK)
            return false;
        if (!dictionary.empty() &&
            deflateSetDictionary(&m_stream, reinterpret_cast<const Bytef*>(dictionary.data()),
                                 static_cast<uInt>(dictionary.size())) != Z_OK)
            return false;
        // deflateBound covers one-piece compression; the sync flush adds at most a few bytes.
        out.resize(deflateBound(&m_stream, static_cast<uLong>(block.size())) + 16);
        m_stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(block.data()));
        m_stream.avail_in = static_cast<uInt>(block.size());
        std::size_t produced = 0;
        const int flush = last ? Z_FINISH : Z_SYNC_FLUSH;
        for (;;) {
            if (produced == out.size())
                out.resize(out.size() * 2);
            m_stream.next_out = reinterpret_cast<Bytef*>(out.data() + produced);
            m_stream.avail_out = static_cast<uInt>(out.size() - produced);
            const int result = deflate(&m_stream, flush);
            produced = out.size() - m_stream.avail_out;
            if (result == Z_STREAM_ERROR)
                return false;
            if (last ? result == Z_STREAM_END : (m_stream.avail_in == 0 && m_stream.avail_out > 0))
                break;
        }
        // erase, not resize: GCC 12 at -O3 misreads a shrinking resize as an overlapping copy.
        out.erase(produced);
        return true;
    }

private:
    z_stream m_stream;
    bool m_ready = false;
};

void AppendBigEndian32(std::string& out, uLong value)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<char>((value >> shift) & 0xFF));
}

// The packer's wording of a failed read: a folder, a file that cannot be opened (or is missing),
// a read that broke off.
bool ReadPackerInput(const std::filesystem::path& path, std::string& bytes, Status& failure,
                     uint64_t maxBytes = common::kAnyFileSize)
{
    WholeFileFailure why;
    Result<std::string> read = common::ReadWholeFile(path, &why, maxBytes);
    if (read.status.ok) {
        bytes = std::move(read.value);
        return true;
    }
    // Anything but a file, or a file larger than the reader takes, is worded where it is found.
    if (why.step == WholeFileFailure::Step::NotRegular ||
        why.step == WholeFileFailure::Step::TooLarge) {
        failure = std::move(read.status);
        return false;
    }
    std::string reason;
    if (why.error == EISDIR)
        reason = "it is a folder";
    else if (why.step == WholeFileFailure::Step::Read)
        reason = "the read failed";
    else if (why.error == EACCES || why.error == EPERM)
        reason = "it cannot be opened"; // the file is there, its size known
    else
        reason = std::strerror(why.error);
    failure = Status::Fail("Cannot read " + path.string() + ": " + reason + ".");
    return false;
}

} // namespace

ParallelDeflater::ParallelDeflater(const char* text, unsigned threads) : m_text(text)
{
    const unsigned workers = ResolveThreadCount(threads);
    try {
        for (unsigned w = 0; w < workers; ++w)
            m_workers.emplace_back([this] { Work(); });
    } catch (...) {
        Abandon();
        throw;
    }
}

ParallelDeflater::~ParallelDeflater()
{
    Abandon();
}

void ParallelDeflater::Publish(std::size_t ready)
{
    {
        const std::lock_guard<std::mutex> hold(m_lock);
        m_ready = std::max(m_ready, ready);
    }
    m_changed.notify_all();
}

void ParallelDeflater::Abandon()
{
    {
        const std::lock_guard<std::mutex> hold(m_lock);
        m_stop = true;
    }
    m_changed.notify_all();
    m_workers.clear(); // joins
}

void ParallelDeflater::Work()
{
    try {
        RawDeflater deflater;
        std::string out;
        for (;;) {
            std::size_t k = 0;
            std::size_t begin = 0;
            std::size_t end = 0;
            {
                std::unique_lock<std::mutex> hold(m_lock);
                // A block is taken only when all of it is final, so its bytes never depend on
                // how far the writer had got.
                m_changed.wait(hold, [&] {
                    return m_stop || m_finished || m_ready >= (m_next + 1) * kPackBlockBytes;
                });
                begin = m_next * kPackBlockBytes;
                if (m_stop || (m_finished && begin >= m_total))
                    return;
                k = m_next++;
                end = m_finished ? std::min(m_total, begin + kPackBlockBytes)
                                 : begin + kPackBlockBytes;
                if (m_blocks.size() <= k)
                    m_blocks.resize(k + 1);
            }
            const std::size_t dictionaryBegin = begin >= kWindowBytes ? begin - kWindowBytes : 0;
            const std::string_view dictionary(m_text + dictionaryBegin, begin - dictionaryBegin);
            const std::string_view block(m_text + begin, end - begin);
            // Every block ends with a sync flush; Finish adds the empty final block, so where
            // the text ends never changes how a block is packed.
            const bool ok = deflater.Deflate(dictionary, block, false, out);
            const uLong adler =
                adler32(adler32(0L, Z_NULL, 0), reinterpret_cast<const Bytef*>(block.data()),
                        static_cast<uInt>(block.size()));
            {
                const std::lock_guard<std::mutex> hold(m_lock);
                if (!ok) {
                    m_zlibFailed = m_stop = true;
                } else {
                    m_blocks[k].bytes = std::move(out);
                    out = std::string();
                    m_blocks[k].adler = adler;
                    m_blocks[k].size = block.size();
                    m_blocks[k].done = true;
                }
            }
            m_changed.notify_all();
        }
    } catch (...) {
        {
            const std::lock_guard<std::mutex> hold(m_lock);
            if (!m_failure)
                m_failure = std::current_exception();
            m_stop = true;
        }
        m_changed.notify_all();
    }
}

Status ParallelDeflater::Finish(std::size_t total, const PackedPieceSink& sink)
{
    {
        const std::lock_guard<std::mutex> hold(m_lock);
        m_total = total;
        m_ready = total;
        m_finished = true;
    }
    m_changed.notify_all();
    const std::size_t blockCount = (total + kPackBlockBytes - 1) / kPackBlockBytes;

    bool cancelled =
        !sink(std::string_view(reinterpret_cast<const char*>(kZlibHeader), 2), 0, total);
    uLong adler = adler32(0L, Z_NULL, 0);
    std::size_t packedInput = 0;
    bool complete = true;
    for (std::size_t k = 0; k < blockCount && !cancelled; ++k) {
        PackedBlock block;
        {
            std::unique_lock<std::mutex> hold(m_lock);
            m_changed.wait(hold,
                           [&] { return m_stop || (k < m_blocks.size() && m_blocks[k].done); });
            if (k >= m_blocks.size() || !m_blocks[k].done) {
                complete = false;
                break;
            }
            block = std::move(m_blocks[k]);
            m_blocks[k].bytes = std::string();
        }
        adler = adler32_combine(adler, block.adler, static_cast<z_off_t>(block.size));
        packedInput += block.size;
        cancelled = !sink(block.bytes, packedInput, total);
    }
    if (complete && !cancelled) {
        // An empty final block with fixed codes (two bytes), then the Adler-32 of the whole text.
        std::string tail("\x03\x00", 2);
        AppendBigEndian32(tail, adler);
        cancelled = !sink(tail, total, total);
    }
    Abandon();
    if (m_failure) {
        try {
            std::rethrow_exception(m_failure);
        } catch (const std::bad_alloc&) {
            return Status::Fail("Not enough memory to pack the model file.");
        }
    }
    if (m_zlibFailed)
        return Status::Fail("The zlib library failed to pack the model file.");
    if (cancelled)
        return Status::Fail("Packing the model file was cancelled.");
    return Status::Ok();
}

Status DeflateZlibStream(std::string_view text, unsigned threads, const PackedPieceSink& sink)
{
    ParallelDeflater deflater(text.data(), threads);
    return deflater.Finish(text.size(), sink);
}

Result<std::string> PackText(std::string_view text, unsigned threads)
{
    Result<std::string> packed;
    packed.status =
        DeflateZlibStream(text, threads, [&](std::string_view piece, std::size_t, std::size_t) {
            packed.value.append(piece);
            return true;
        });
    if (!packed.status.ok)
        packed.value.clear();
    return packed;
}

namespace {

// libdeflate unpacks a whole stream in memory two to three times as fast as zlib's inflate, but
// it needs the room for the text up front and says no more than "bad data" about a damaged
// stream. So it gets one try with room for a generous guess of the text's size; a damaged stream,
// or one that unpacks to more, goes through zlib, which grows its buffer and names the fault.
bool InflateInOneGo(std::string_view packed, std::size_t maxBytes, std::string& text)
{
    // Model text packs to about a third; a texture of few colours packs much further.
    constexpr std::size_t kGuessRatio = 16;
    const std::size_t room =
        std::min(maxBytes, std::max<std::size_t>(packed.size() * kGuessRatio, 64 * 1024));
    std::unique_ptr<libdeflate_decompressor, void (*)(libdeflate_decompressor*)> decompressor(
        libdeflate_alloc_decompressor(), libdeflate_free_decompressor);
    if (!decompressor)
        return false;
    // Pages of the buffer that the text does not reach are never touched, so the guess costs
    // address space only.
    std::unique_ptr<char[]> buffer(new char[room]);
    std::size_t consumed = 0;
    std::size_t produced = 0;
    const libdeflate_result result = libdeflate_zlib_decompress_ex(
        decompressor.get(), packed.data(), packed.size(), buffer.get(), room, &consumed, &produced);
    if (result != LIBDEFLATE_SUCCESS || consumed != packed.size())
        return false;
    text.assign(buffer.get(), produced);
    return true;
}

} // namespace

Status InflateZlibStream(std::string_view packed, std::size_t maxBytes, const std::string& name,
                         std::string& text)
{
    text.clear();
    if (InflateInOneGo(packed, maxBytes, text))
        return Status::Ok();
    z_stream stream;
    std::memset(&stream, 0, sizeof stream);
    if (inflateInit(&stream) != Z_OK)
        return Status::Fail("The zlib library failed to unpack " + name + ".");
    struct End {
        z_stream* s;
        ~End() { inflateEnd(s); }
    } end{&stream};

    // A guess that fits most model files at once (text packs to about a fifth); the buffer
    // grows by doubling, never beyond one byte past the cap, which is how an overflow shows.
    std::size_t capacity =
        std::min(maxBytes + 1, std::max<std::size_t>(packed.size() * 6, 64 * 1024));
    std::unique_ptr<char[]> buffer(new char[capacity]);
    std::size_t produced = 0;
    std::size_t consumed = 0;
    int result = Z_OK;
    while (result != Z_STREAM_END) {
        if (produced == capacity) {
            if (capacity > maxBytes)
                return Status::Fail(name + " unpacks to more than " + std::to_string(maxBytes) +
                                    " bytes, more than any model file holds.");
            const std::size_t grown = std::min(maxBytes + 1, capacity * 2);
            std::unique_ptr<char[]> bigger(new char[grown]);
            std::memcpy(bigger.get(), buffer.get(), produced);
            buffer = std::move(bigger);
            capacity = grown;
        }
        // zlib counts in 32-bit units; large buffers are fed a gigabyte at a time.
        constexpr std::size_t kStep = std::size_t{1} << 30;
        const std::size_t inStep = std::min(kStep, packed.size() - consumed);
        const std::size_t outStep = std::min(kStep, capacity - produced);
        stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(packed.data() + consumed));
        stream.avail_in = static_cast<uInt>(inStep);
        stream.next_out = reinterpret_cast<Bytef*>(buffer.get() + produced);
        stream.avail_out = static_cast<uInt>(outStep);
        result = inflate(&stream, Z_NO_FLUSH);
        consumed += inStep - stream.avail_in;
        produced += outStep - stream.avail_out;
        if (result == Z_NEED_DICT || result == Z_DATA_ERROR || result == Z_STREAM_ERROR)
            return Status::Fail(name + " is not a packed model file, or it is damaged.");
        if (result == Z_MEM_ERROR)
            return Status::Fail("Not enough memory to unpack " + name + ".");
        // All input taken, room left for output, and still no end: the stream is cut short.
        if (result != Z_STREAM_END && consumed == packed.size() && produced < capacity)
            return Status::Fail(name + " ends before its packed data does.");
    }
    if (consumed != packed.size())
        return Status::Fail(name + " holds more bytes after its packed data.");
    text.assign(buffer.get(), produced);
    return Status::Ok();
}

Status PackFile(const std::filesystem::path& source, const std::filesystem::path& target,
                unsigned threads)
{
    std::string text;
    Status failure;
    if (!ReadPackerInput(source, text, failure))
        return failure;
    AtomicFile file;
    if (Status opened = file.Open(target); !opened.ok)
        return opened;
    if (Status packed = DeflateZlibStream(text, threads,
                                          [&](std::string_view piece, std::size_t, std::size_t) {
                                              file.Write(piece.data(), piece.size());
                                              return true;
                                          });
        !packed.ok)
        return packed; // the temporary file goes with `file`
    return file.Commit();
}

Status UnpackModelText(const std::filesystem::path& source, std::string& text)
{
    text.clear();
    std::string packed;
    Status failure;
    // Level 9 never makes text larger, so a bigger file cannot be a model file.
    if (!ReadPackerInput(source, packed, failure, kMaxModelTextBytes))
        return failure;
    return InflateZlibStream(packed, kMaxModelTextBytes, source.string(), text);
}

Status UnpackFile(const std::filesystem::path& source, const std::filesystem::path& target)
{
    std::error_code ec;
    std::filesystem::remove(target, ec);
    if (ec)
        return Status::Fail("Cannot delete " + target.string() + ": " + ec.message() + ".");
    std::string text;
    if (Status unpacked = UnpackModelText(source, text); !unpacked.ok)
        return unpacked;
    // A scratch copy that lives only until the reader has taken it: no sync to the disc.
    return ReplaceFileUnsynced(target, text);
}

} // namespace builder
