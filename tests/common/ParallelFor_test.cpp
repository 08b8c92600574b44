#include "common/ParallelFor.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <system_error>
#include <thread>
#include <vector>

using namespace common;

namespace {

struct SplitCase {
    int64_t count;
    unsigned threads;
    int chunks;
};

class ParallelForChunksTest : public ::testing::TestWithParam<SplitCase> {};

TEST_P(ParallelForChunksTest, CoversEveryIndexOnceInContiguousChunks)
{
    const SplitCase c = GetParam();
    ASSERT_EQ(ParallelChunkCount(c.count, c.threads), c.chunks);
    std::vector<int> visits(static_cast<std::size_t>(c.count), 0);
    std::vector<int64_t> begins(static_cast<std::size_t>(c.chunks), -1);
    std::vector<int64_t> ends(static_cast<std::size_t>(c.chunks), -1);

    ParallelForChunks(c.count, c.threads, [&](int chunk, int64_t begin, int64_t end) {
        begins[static_cast<std::size_t>(chunk)] = begin;
        ends[static_cast<std::size_t>(chunk)] = end;
        for (int64_t i = begin; i < end; ++i)
            ++visits[static_cast<std::size_t>(i)];
    });

    for (std::size_t i = 0; i < visits.size(); ++i)
        EXPECT_EQ(visits[i], 1) << "index " << i;
    for (int k = 0; k < c.chunks; ++k) {
        const auto kk = static_cast<std::size_t>(k);
        EXPECT_LT(begins[kk], ends[kk]) << "chunk " << k << " is empty";
        EXPECT_EQ(begins[kk], k == 0 ? 0 : ends[kk - 1]) << "chunk " << k;
    }
}

INSTANTIATE_TEST_SUITE_P(Table, ParallelForChunksTest,
                         ::testing::Values(SplitCase{0, 4, 0}, SplitCase{1, 8, 1},
                                           SplitCase{3, 8, 3}, SplitCase{10, 1, 1},
                                           SplitCase{10, 3, 3}, SplitCase{1001, 8, 8}));

TEST(ParallelFor, ResolvesAllCoresToAtLeastOne)
{
    EXPECT_GE(ResolveThreadCount(kAllCores), 1u);
    EXPECT_EQ(ResolveThreadCount(3), 3u);
}

TEST(ParallelFor, PassesAWorkerExceptionToTheCaller)
{
    std::atomic<int> finished{0};
    EXPECT_THROW(ParallelFor(100, 4,
                             [&](int64_t begin, int64_t) {
                                 if (begin == 0)
                                     throw std::runtime_error("chunk failed");
                                 ++finished;
                             }),
                 std::runtime_error);
    EXPECT_EQ(finished.load(), 3); // the other chunks still ran to the end
}

struct FindCase {
    int64_t count;
    std::vector<int64_t> hits;
    int64_t first;
};

class ParallelFindFirstTest : public ::testing::TestWithParam<FindCase> {};

TEST_P(ParallelFindFirstTest, GivesTheAnswerOfAForwardScan)
{
    const FindCase c = GetParam();
    std::vector<char> hit(static_cast<std::size_t>(c.count), 0);
    for (int64_t h : c.hits)
        hit[static_cast<std::size_t>(h)] = 1;
    for (unsigned threads : {1u, 3u, 8u}) {
        EXPECT_EQ(
            ParallelFindFirst(c.count, threads,
                              [&](int64_t i) { return hit[static_cast<std::size_t>(i)] != 0; }),
            c.first)
            << threads << " threads";
    }
}

INSTANTIATE_TEST_SUITE_P(Table, ParallelFindFirstTest,
                         ::testing::Values(FindCase{0, {}, 0}, FindCase{50, {}, 50},
                                           FindCase{50, {0}, 0}, FindCase{50, {49}, 49},
                                           FindCase{50, {30, 7, 45}, 7},
                                           FindCase{1000, {999, 500, 501}, 500}));

// Items of uneven cost taken one by one: each index runs exactly once whatever the thread count,
// the progress counts up to all of them, and a progress answering false leaves the rest out.
TEST(ParallelForEach, RunsEachIndexOnceAndStopsWhenProgressSaysSo)
{
    for (unsigned threads : {1u, 3u, 8u}) {
        std::vector<std::atomic<int>> runs(100);
        int64_t lastFinished = 0;
        const bool completed = ParallelForEach(
            100, threads, [&](int64_t i) { ++runs[static_cast<std::size_t>(i)]; },
            [&](int64_t finished) {
                EXPECT_GT(finished, lastFinished);
                lastFinished = finished;
                return true;
            });
        EXPECT_TRUE(completed);
        for (const std::atomic<int>& n : runs)
            EXPECT_EQ(n.load(), 1) << threads << " threads";

        std::atomic<int> taken{0};
        EXPECT_FALSE(ParallelForEach(
            100000, threads, [&](int64_t) { ++taken; },
            [](int64_t finished) { return finished < 10; }));
        if (threads == 1) {
            EXPECT_EQ(taken.load(), 10); // on one thread nothing runs past the answer
        }
    }
}

TEST(ParallelForEach, PassesOnAnExceptionOnceEveryThreadStopped)
{
    std::atomic<int> taken{0};
    EXPECT_THROW(ParallelForEach(
                     1000, 4u,
                     [&](int64_t i) {
                         ++taken;
                         if (i == 5)
                             throw std::runtime_error("frame 5");
                     },
                     [](int64_t) { return true; }),
                 std::runtime_error);
    EXPECT_GE(taken.load(), 6);
}

// How a run in a process that may start no thread ended.
enum ThreadlessRun { kRanRight = 0, kRanWrong = 1, kThreadStarted = 2, kCannotLimit = 3 };

// Runs `work` in a child process that can start no thread: a thread counts as a process
// against the user's limit of processes, which is set to none. Root is exempt from that limit,
// so a child of root first becomes the unprivileged user "nobody" (65534). The child first
// checks that a thread really cannot start; the result is one of ThreadlessRun.
int RunWhereNoThreadCanStart(const std::function<bool()>& work)
{
    const pid_t child = fork();
    if (child == 0) {
        if (getuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0))
            _exit(kCannotLimit);
        const rlimit none{0, 0};
        if (setrlimit(RLIMIT_NPROC, &none) != 0)
            _exit(kCannotLimit);
        try {
            std::thread([] {}).join();
            _exit(kThreadStarted);
        } catch (const std::system_error&) {
        }
        bool right = false;
        try {
            right = work();
        } catch (...) {
        }
        _exit(right ? kRanRight : kRanWrong);
    }
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status))
        return kRanWrong;
    return WEXITSTATUS(status);
}

// Where no thread can start, every chunk and every index still runs once, on the calling
// thread, instead of the call failing.
TEST(ParallelFor, RunsInPlaceWhenNoThreadCanStart)
{
    const int outcome = RunWhereNoThreadCanStart([] {
        const std::thread::id caller = std::this_thread::get_id();
        bool right = true;
        std::vector<int> visits(100, 0);
        ParallelForChunks(100, 4, [&](int, int64_t begin, int64_t end) {
            right = right && std::this_thread::get_id() == caller;
            for (int64_t i = begin; i < end; ++i)
                ++visits[static_cast<std::size_t>(i)];
        });
        std::vector<int> eachVisits(100, 0);
        const bool completed = ParallelForEach(
            100, 4,
            [&](int64_t i) {
                right = right && std::this_thread::get_id() == caller;
                ++eachVisits[static_cast<std::size_t>(i)];
            },
            [](int64_t) { return true; });
        for (std::size_t i = 0; i < visits.size(); ++i)
            right = right && visits[i] == 1 && eachVisits[i] == 1;
        return right && completed;
    });
    if (outcome == kCannotLimit || outcome == kThreadStarted)
        GTEST_SKIP() << "this system does not let a process limit its threads";
    EXPECT_EQ(outcome, kRanRight);
}

} // namespace
