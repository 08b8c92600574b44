#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include "builder/core/ParallelFor.h"
#include "common/MessageSink.h"
#include "common/ProgressSink.h"
#include "common/Status.h"
#include "common/TextWriter.h"

struct ResourceStore;

// What every writer of a model file or export needs besides the model: where progress and
// boxes go, and how many threads may format text. Writers set ProgressPercent and report steps
// through SetProgress, as the progress window expects.
struct ExportContext {
    ProgressSink& progress;
    MessageSink& messages;
    unsigned threads = kAllCores;
    int ProgressPercent = 0;  // 0..100, the bar position the next SetProgress shows
};

// Sets ProgressPercent, clamped to 0..100, and moves the bar there.
void SetExportPercent(ExportContext& context, int percent);

// The writer's step report: when the job is cancelled, nothing happens and the result is
// false (the step is skipped); otherwise the bar moves to ProgressPercent, the status line shows
// `text`, and the result is true.
bool SetProgress(ExportContext& context, const std::string& text);

// The result of a cancelled job. The target is left as it was, so the model is not saved.
Status CancelledExport(const std::filesystem::path& target);

// Opens the target through an atomic writer; on failure shows `failureBox` with `icon` and
// returns the failure (the caller returns it at once).
Status OpenExportFile(ExportContext& context, TextWriter& out, const std::filesystem::path& target,
                      const std::string& failureBox, MessageIcon icon);

// Ends a job: cancelled -> the temporary file is dropped and CancelledExport is returned;
// otherwise the file is committed, and on success ProgressPercent := 100 and SetProgress
// shows `completionText`. A failed commit (full disk) is returned as it is; the old file stays.
Status FinishExport(ExportContext& context, TextWriter& out, const std::string& completionText);

// Formats `count` items in contiguous chunks on the context's threads and writes the chunks
// in order, so the bytes equal a one-thread run. `format(begin, end, text)` appends the text of
// items [begin, end) to `text`. After each chunk is written, the bar moves to
// base + span * (items written) / count.
template <class Format>
void WriteItemsInParallel(ExportContext& context, TextWriter& out, int64_t count, int base,
                          int span, Format&& format);

// Items per chunk of WriteItemsInParallel: big enough that starting threads costs little,
// small enough that the formatted text of all chunks in flight stays a few tens of megabytes.
inline constexpr int64_t kExportChunkItems = 32768;

template <class Format>
void WriteItemsInParallel(ExportContext& context, TextWriter& out, int64_t count, int base,
                          int span, Format&& format)
{
    const unsigned threads = ResolveThreadCount(context.threads);
    const int64_t batchItems = kExportChunkItems * static_cast<int64_t>(threads);
    std::vector<std::string> texts(threads);
    for (int64_t batchStart = 0; batchStart < count; batchStart += batchItems) {
        const int64_t batchCount = std::min(batchItems, count - batchStart);
        ParallelForChunks(batchCount, threads, [&](int chunk, int64_t begin, int64_t end) {
            std::string& text = texts[static_cast<std::size_t>(chunk)];
            text.clear();
            format(batchStart + begin, batchStart + end, text);
        });
        const int chunks = ParallelChunkCount(batchCount, threads);
        for (int chunk = 0; chunk < chunks; ++chunk)
            out.Put(texts[static_cast<std::size_t>(chunk)]);
        const int64_t written = batchStart + batchCount;
        SetExportPercent(context, base + static_cast<int>(span * written / count));
    }
}
