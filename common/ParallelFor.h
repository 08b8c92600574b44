#pragma once

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

namespace common {

// Spreads a loop over worker threads and waits for them. The loop body decides what each index
// writes; these helpers only split [0, count) into contiguous chunks, so a body that writes
// nothing but its own indices gives the same result whatever the thread count. Tests force one
// thread to compare against. Where a thread cannot be started (the system's limit of threads is
// reached), its share of the work runs on the calling thread instead: slower, but the same
// result.

// Thread count meaning "as many as the machine has cores".
inline constexpr unsigned kAllCores = 0;

// The number of threads a request stands for: kAllCores becomes the hardware concurrency (at
// least 1, since the library may not know it), anything else is taken as it is.
inline unsigned ResolveThreadCount(unsigned requested)
{
    if (requested != kAllCores)
        return requested;
    return std::max(1u, std::thread::hardware_concurrency());
}

// The number of chunks ParallelForChunks splits `count` items into: one per thread, but never
// more chunks than items, so no chunk is empty.
inline int ParallelChunkCount(int64_t count, unsigned threads)
{
    if (count <= 0)
        return 0;
    const int64_t wanted = static_cast<int64_t>(ResolveThreadCount(threads));
    return static_cast<int>(std::min(count, wanted));
}

// Calls fn(chunk, begin, end) once for each of ParallelChunkCount(count, threads) contiguous,
// non-empty ranges that together cover [0, count) in order; chunk k covers
// [count * k / n, count * (k + 1) / n). The chunks run at the same time, the last one on the
// calling thread, as do those for which no thread could be started; the call returns when all
// are done. An exception thrown by fn is passed on to the caller once every chunk has finished
// (the first one caught wins).
template <class Fn> void ParallelForChunks(int64_t count, unsigned threads, Fn&& fn)
{
    const int chunks = ParallelChunkCount(count, threads);
    if (chunks == 0)
        return;
    auto chunkBegin = [count, chunks](int k) { return count * k / chunks; };
    if (chunks == 1) {
        fn(0, int64_t{0}, count);
        return;
    }

    std::exception_ptr failure;
    std::mutex failureLock;
    auto runChunk = [&](int k) {
        try {
            fn(k, chunkBegin(k), chunkBegin(k + 1));
        } catch (...) {
            const std::lock_guard<std::mutex> hold(failureLock);
            if (!failure)
                failure = std::current_exception();
        }
    };
    {
        std::vector<std::jthread> workers;
        try {
            workers.reserve(static_cast<std::size_t>(chunks - 1));
            for (int k = 0; k < chunks - 1; ++k)
                workers.emplace_back(runChunk, k);
        } catch (const std::exception&) {
            // No thread to be had: the chunks that did not get one run here below.
        }
        for (int k = static_cast<int>(workers.size()); k < chunks; ++k)
            runChunk(k);
    } // jthreads join here
    if (failure)
        std::rethrow_exception(failure);
}

// Calls fn(begin, end) on contiguous chunks covering [0, count), as ParallelForChunks does.
template <class Fn> void ParallelFor(int64_t count, unsigned threads, Fn&& fn)
{
    ParallelForChunks(count, threads, [&fn](int, int64_t begin, int64_t end) { fn(begin, end); });
}

// Calls work(index) once for every index in [0, count), each index taken by whichever of up to
// `threads` threads is free next (for work items of uneven cost, such as frame files; a thread
// that cannot be started leaves its indices to the others). Whenever the calling thread
// finishes an index, it calls progress(finished), finished being the number of indices done so
// far by all threads; progress returning false stops the loop: indices not yet taken are left
// out. When the other threads took the last indices, progress hears the final count once they
// are done, so it always learns of the end (and may still say false). Returns false when
// progress stopped the loop. An exception thrown by work or progress stops the loop too and is
// passed on once every thread has stopped.
template <class Work, class Progress>
bool ParallelForEach(int64_t count, unsigned threads, Work&& work, Progress&& progress)
{
    std::atomic<int64_t> next{0};
    std::atomic<int64_t> done{0};
    std::atomic<bool> stop{false};
    bool stoppedByProgress = false;
    int64_t reported = 0; // the last count progress heard, on the calling thread
    std::exception_ptr failure;
    std::mutex failureLock;
    const std::thread::id caller = std::this_thread::get_id();
    auto run = [&] {
        try {
            for (;;) {
                if (stop.load(std::memory_order_relaxed))
                    return;
                const int64_t index = next.fetch_add(1);
                if (index >= count)
                    return;
                work(index);
                const int64_t finished = done.fetch_add(1) + 1;
                if (std::this_thread::get_id() == caller) {
                    reported = finished;
                    if (!progress(finished)) {
                        stoppedByProgress = true;
                        stop = true;
                    }
                }
            }
        } catch (...) {
            const std::lock_guard<std::mutex> hold(failureLock);
            if (!failure)
                failure = std::current_exception();
            stop = true;
        }
    };
    const int64_t wanted =
        std::max<int64_t>(1, std::min<int64_t>(count, ResolveThreadCount(threads)));
    {
        std::vector<std::jthread> helpers;
        try {
            for (int64_t t = 1; t < wanted; ++t)
                helpers.emplace_back(run);
        } catch (const std::exception&) {
            // No more threads to be had: those running, this one among them, take every index.
        }
        run();
    } // jthreads join here
    if (failure)
        std::rethrow_exception(failure);
    if (!stoppedByProgress && done.load() > reported && !progress(done.load()))
        stoppedByProgress = true;
    return !stoppedByProgress;
}

// The smallest index in [0, count) for which pred(index) holds, or `count` when there is none.
// Each chunk looks for its own first hit and the earliest chunk's hit wins, so the answer is
// the one a plain forward scan gives.
template <class Pred> int64_t ParallelFindFirst(int64_t count, unsigned threads, Pred&& pred)
{
    std::vector<int64_t> firstHit(static_cast<std::size_t>(ParallelChunkCount(count, threads)),
                                  count);
    ParallelForChunks(count, threads, [&](int chunk, int64_t begin, int64_t end) {
        for (int64_t index = begin; index < end; ++index) {
            if (pred(index)) {
                firstHit[static_cast<std::size_t>(chunk)] = index;
                return;
            }
        }
    });
    for (int64_t hit : firstHit) {
        if (hit != count)
            return hit;
    }
    return count;
}

} // namespace common
