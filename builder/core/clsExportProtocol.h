#pragma once

#include <cstdint>
#include <exception>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "common/MessageSink.h"
#include "common/NumberFormat.h"
#include "common/ParallelFor.h"
#include "common/ProgressSink.h"
#include "common/Status.h"
#include "common/TextWriter.h"

namespace builder {

struct ResourceStore;

// What every writer of a model file or export needs besides the model: where progress and
// boxes go, and how many threads may format text. Writers set ProgressPercent and report steps
// through SetProgress, as the progress window expects.
struct ExportContext {
    common::ProgressSink& progress;
    // The box of a writer that cannot create or finish its file, shown where it fails: each
    // writer has its own text and icon for it, and the dispatcher's ExportFile hands its caller's
    // sink on. The builder's core only notes that one came up, so that it does not add "Export
    // Failed" to it.
    common::MessageSink& messages;
    unsigned threads = common::kAllCores;
    int ProgressPercent = 0; // 0..100, the bar position the next SetProgress shows
};

// Sets ProgressPercent, clamped to 0..100, and moves the bar there.
void SetExportPercent(ExportContext& context, int percent);

// The writer's step report: when the job is cancelled, nothing happens and the result is
// false (the step is skipped); otherwise the bar moves to ProgressPercent, the status line shows
// `text`, and the result is true.
bool SetProgress(ExportContext& context, const std::string& text);

// The result of a cancelled job. The target is left as it was, so the model is not saved.
common::Status CancelledExport(const std::filesystem::path& target);

// Opens the target through an atomic writer; on failure shows `failureBox` with `icon` and
// returns the failure (the caller returns it at once).
common::Status OpenExportFile(ExportContext& context, common::TextWriter& out,
                              const std::filesystem::path& target, const std::string& failureBox,
                              common::MessageIcon icon);

// Ends a job: cancelled -> the temporary file is dropped and CancelledExport is returned;
// otherwise the file is committed, and on success ProgressPercent := 100 and SetProgress
// shows `completionText`. A failed commit (full disk) is returned as it is; the old file stays.
common::Status FinishExport(ExportContext& context, common::TextWriter& out,
                            const std::string& completionText);

// Entries of the triangle list that an export may walk: those before the end mark that every
// array it reads holds (the texture coordinates only when `withTexture`), so a short array never
// lets a walk run past its end.
int64_t ExportEntriesToWalk(const ResourceStore& store, bool withTexture);

// The indices of the visible triangles among the first `entries` entries, in list order.
std::vector<int32_t> VisibleTriangleEntries(const ResourceStore& store, int64_t entries);

// Writes each text as one line.
void PutLines(common::TextWriter& out, std::initializer_list<std::string_view> lines);

// Formats `count` items in contiguous chunks on the context's threads and writes the chunks
// in order, so the bytes equal a one-thread run. `format(begin, end, text)` appends the text of
// items [begin, end) to `text`; it runs on worker threads while an earlier batch is being written
// to `out`, so it must touch nothing but its own `text` and what it only reads. After each chunk is
// written, the bar moves to base + span * (items written) / count.
template <class Format>
void WriteItemsInParallel(ExportContext& context, common::TextWriter& out, int64_t count, int base,
                          int span, Format&& format);

// As WriteItemsInParallel, but looks at the cancel flag each time the bar has moved and stops
// there. Returns false when it stopped early; the caller then ends the job with FinishExport,
// which drops the partial file.
template <class Format>
bool WriteItemsInParallelUntilCancelled(ExportContext& context, common::TextWriter& out,
                                        int64_t count, int base, int span, Format&& format);

// Appends a number to a chunk's text through a stack buffer: the formatting loops handle
// millions of numbers, and a std::string per number would cost more than the formatting.
inline void AppendGeneral8Text(std::string& text, double value)
{
    char buffer[common::kMaxNumberText];
    text.append(buffer, common::FormatGeneral8To(buffer, value));
}

inline void AppendIntText(std::string& text, int64_t value)
{
    char buffer[common::kMaxNumberText];
    text.append(buffer, common::FormatIntTo(buffer, value));
}

// Items per chunk of WriteItemsInParallel: big enough that starting threads costs little,
// small enough that the formatted text in flight (two batches of one chunk per thread) stays
// around a hundred megabytes on eight threads.
inline constexpr int64_t kExportChunkItems = 32768;

namespace export_detail {

// The loop behind both WriteItemsInParallel variants; with `stopWhenCancelled` it returns false
// as soon as the cancel flag is seen after a batch.
template <class Format>
bool WriteBatches(ExportContext& context, common::TextWriter& out, int64_t count, int base,
                  int span, bool stopWhenCancelled, Format& format)
{
    const unsigned threads = common::ResolveThreadCount(context.threads);
    const int64_t batchItems = kExportChunkItems * static_cast<int64_t>(threads);
    // Two sets of chunk texts: while one batch goes to the file, the next one is formatted, so
    // the cores do not wait for the disk.
    std::vector<std::string> texts[2] = {std::vector<std::string>(threads),
                                         std::vector<std::string>(threads)};
    auto formatBatch = [&](int64_t batchStart, std::vector<std::string>& into) {
        const int64_t batchCount = std::min(batchItems, count - batchStart);
        common::ParallelForChunks(batchCount, threads, [&](int chunk, int64_t begin, int64_t end) {
            std::string& text = into[static_cast<std::size_t>(chunk)];
            text.clear();
            format(batchStart + begin, batchStart + end, text);
        });
    };
    if (count > 0)
        formatBatch(0, texts[0]);
    int parity = 0;
    for (int64_t batchStart = 0; batchStart < count; batchStart += batchItems, parity ^= 1) {
        const int64_t nextStart = batchStart + batchItems;
        const int chunks =
            common::ParallelChunkCount(std::min(batchItems, count - batchStart), threads);
        std::exception_ptr writeFailure;
        {
            // Only this thread touches `out` until it is joined at the end of the block.
            std::jthread writer([&, batch = &texts[parity]] {
                try {
                    for (int chunk = 0; chunk < chunks; ++chunk)
                        out.Put((*batch)[static_cast<std::size_t>(chunk)]);
                } catch (...) {
                    writeFailure = std::current_exception();
                }
            });
            if (nextStart < count)
                formatBatch(nextStart, texts[parity ^ 1]);
        }
        if (writeFailure)
            std::rethrow_exception(writeFailure);
        const int64_t written = std::min(nextStart, count);
        SetExportPercent(context, base + static_cast<int>(span * written / count));
        if (stopWhenCancelled && context.progress.Cancelled())
            return false;
    }
    return true;
}

} // namespace export_detail

template <class Format>
void WriteItemsInParallel(ExportContext& context, common::TextWriter& out, int64_t count, int base,
                          int span, Format&& format)
{
    export_detail::WriteBatches(context, out, count, base, span, false, format);
}

template <class Format>
bool WriteItemsInParallelUntilCancelled(ExportContext& context, common::TextWriter& out,
                                        int64_t count, int base, int span, Format&& format)
{
    return export_detail::WriteBatches(context, out, count, base, span, true, format);
}

} // namespace builder
