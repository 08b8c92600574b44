#pragma once

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "builder/core/clsExportProtocol.h"
#include "builder/core/rmResourceManagerPM.h"
#include "tests/support/RecordingSinks.h"
#include "tests/support/TempDir.h"

extern char** environ;

namespace builder {

// Small triangle models built straight into a store's model arrays, so tests of the model
// writers need neither a scan nor the triangulation.

// One triangle as a test lays it down.
struct FixtureTriangle {
    TriangleVertices corners;
    FaceNormal normal;
    bool visible = true;
    int32_t frame = 0;
    TriangleTexCoords texCoords; // U, V of the corners; kNothingValue unless a test sets them
};

// Replaces the four model arrays with `triangles` in order, followed by one end-marked entry,
// the way the triangulation leaves them.
inline void SetModelTriangles(ResourceStore& store, const std::vector<FixtureTriangle>& triangles)
{
    TriangleModel& model = store.model;
    const std::size_t entries = triangles.size() + 1;
    model.ModelVertices.assign(entries, TriangleVertices{});
    model.FaceNormals.assign(entries, FaceNormal{});
    model.TexCoords.assign(entries, TriangleTexCoords{});
    model.TriangleInfos.assign(entries, TriangleInfo{});
    for (std::size_t t = 0; t < triangles.size(); ++t) {
        model.ModelVertices[t] = triangles[t].corners;
        model.FaceNormals[t] = triangles[t].normal;
        model.TexCoords[t] = triangles[t].texCoords;
        model.TriangleInfos[t].Frame = triangles[t].frame;
        model.TriangleInfos[t].Visible = triangles[t].visible ? 1 : 0;
    }
    model.ModelAllocated = true;
}

// A triangle from three corners; its normal is the unit normal of the counter-clockwise
// winding (right-hand rule).
inline FixtureTriangle MakeFixtureTriangle(const std::array<double, 3>& a,
                                           const std::array<double, 3>& b,
                                           const std::array<double, 3>& c, bool visible = true)
{
    FixtureTriangle t;
    t.corners = {a[0], a[1], a[2], b[0], b[1], b[2], c[0], c[1], c[2]};
    const double ux = b[0] - a[0], uy = b[1] - a[1], uz = b[2] - a[2];
    const double vx = c[0] - a[0], vy = c[1] - a[1], vz = c[2] - a[2];
    const double nx = uy * vz - uz * vy, ny = uz * vx - ux * vz, nz = ux * vy - uy * vx;
    const double length = std::sqrt(nx * nx + ny * ny + nz * nz);
    t.normal = {nx / length, ny / length, nz / length};
    t.visible = visible;
    return t;
}

// The closed box [0, 2] x [0, 3] x [0, 4]: twelve visible triangles wound counter-clockwise
// seen from outside, with three hidden triangles far outside the box placed between them (so a
// writer that forgets the visible flag adds faces a mesh reader will count).
inline std::vector<FixtureTriangle> ClosedBoxWithHiddenTriangles()
{
    const double size[3] = {2.0, 3.0, 4.0};
    auto corner = [&](int bits) {
        return std::array<double, 3>{(bits & 1) ? size[0] : 0.0, (bits & 2) ? size[1] : 0.0,
                                     (bits & 4) ? size[2] : 0.0};
    };
    // Each side as four corner numbers (bit 0 = x, bit 1 = y, bit 2 = z) going round it.
    const int sides[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4},
                             {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
    std::vector<FixtureTriangle> triangles;
    int32_t frame = 0;
    for (const auto& side : sides) {
        const int quad[2][3] = {{side[0], side[1], side[2]}, {side[0], side[2], side[3]}};
        for (const auto& tri : quad) {
            FixtureTriangle t = MakeFixtureTriangle(corner(tri[0]), corner(tri[1]), corner(tri[2]));
            // Turn the triangle round when its normal points into the box.
            const double centre[3] = {size[0] / 2, size[1] / 2, size[2] / 2};
            const double out = (t.corners.X0 - centre[0]) * t.normal.NX +
                               (t.corners.Y0 - centre[1]) * t.normal.NY +
                               (t.corners.Z0 - centre[2]) * t.normal.NZ;
            if (out < 0)
                t = MakeFixtureTriangle(corner(tri[0]), corner(tri[2]), corner(tri[1]));
            t.frame = frame++;
            triangles.push_back(t);
        }
    }
    const std::size_t hiddenAt[] = {1, 6, 11}; // before these indices of the visible list
    for (std::size_t k = 0; k < 3; ++k) {
        const double far = 100.0 + 10.0 * static_cast<double>(k);
        FixtureTriangle hidden =
            MakeFixtureTriangle({far, 0, 0}, {far + 1, 0, 0}, {far, 1, 0}, false);
        triangles.insert(triangles.begin() + static_cast<std::ptrdiff_t>(hiddenAt[k] + k), hidden);
    }
    return triangles;
}

// `count` triangles whose numbers vary over the forms the writers produce (fixed and
// scientific, negative, zero, tiny and huge) with every `hiddenEvery`-th triangle hidden; big
// enough counts span several chunks of the parallel writers.
inline std::vector<FixtureTriangle> VariedTriangles(int count, int hiddenEvery)
{
    static const double kSpecial[] = {0.0, -0.0, 1.5e-5, -2.5e-7, 2e9, 123456789.0, 0.0001, 1e8};
    std::vector<FixtureTriangle> triangles(static_cast<std::size_t>(count));
    uint64_t state = 88172645463325252ull; // xorshift seed: same data on every run
    auto next = [&state]() {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        return state;
    };
    auto value = [&](int i) {
        const uint64_t r = next();
        if (r % 29 == 0)
            return kSpecial[(r >> 8) % std::size(kSpecial)];
        return (static_cast<double>(r % 2000001) - 1000000.0) / 997.0 + i * 1e-3;
    };
    for (int i = 0; i < count; ++i) {
        FixtureTriangle& t = triangles[static_cast<std::size_t>(i)];
        t.corners = {value(i), value(i), value(i), value(i), value(i),
                     value(i), value(i), value(i), value(i)};
        t.normal = {value(i) / 1e6, value(i) / 1e6, value(i) / 1e6};
        t.visible = hiddenEvery <= 0 || i % hiddenEvery != hiddenEvery - 1;
        t.frame = i % kMaxFrames;
    }
    return triangles;
}

// ---------------------------------------------------------------------------------------------
// Running the model writers

// One export job's recording sinks and the context that leads to them.
struct ExportRun {
    explicit ExportRun(unsigned threads = 1) : context{progress, messages, threads} {}
    RecordingProgressSink progress;
    RecordingMessageSink messages;
    ExportContext context;
};

using ModelExporter = common::Status (*)(const std::filesystem::path&, const ResourceStore&,
                                         ExportContext&);

// What a writer shows the user: its box when the file cannot be created, and the status texts
// of a complete job (the step texts, then the completion text).
struct ModelWriter {
    ModelExporter run = nullptr;
    std::string extension; // ".stl"
    std::string failureBox;
    common::MessageIcon failureIcon = common::MessageIcon::None;
    std::vector<std::string> statuses;
};

// Runs a complete export into `target` and checks the job's face: an ok result, the writer's
// status texts in order, no box, a bar that stays in 0..100, never moves back and ends at 100,
// and no temporary file left beside the target. Returns the file's bytes.
inline std::string ExportAndCheckJob(const ModelWriter& writer, const ResourceStore& store,
                                     const std::filesystem::path& target, unsigned threads = 1)
{
    ExportRun run(threads);
    const common::Status status = writer.run(target, store, run.context);
    EXPECT_TRUE(status.ok) << status.message;
    EXPECT_EQ(run.progress.statuses, writer.statuses);
    EXPECT_TRUE(run.messages.entries.empty());
    EXPECT_FALSE(run.progress.percents.empty());
    for (std::size_t k = 0; k < run.progress.percents.size(); ++k) {
        EXPECT_GE(run.progress.percents[k], 0) << "bar move " << k;
        EXPECT_LE(run.progress.percents[k], 100) << "bar move " << k;
        if (k > 0) {
            EXPECT_GE(run.progress.percents[k], run.progress.percents[k - 1]) << "bar move " << k;
        }
    }
    if (!run.progress.percents.empty()) {
        EXPECT_EQ(run.progress.percents.back(), 100);
    }
    EXPECT_EQ(run.context.ProgressPercent, 100);
    EXPECT_EQ(CountTemporaryFiles(target.parent_path()), 0);
    return ReadFileBytes(target);
}

// A target the writer cannot create (a missing folder, a name taken by a folder): its box
// with its icon, a failed result, no status text, nothing created or changed, no temporary
// file left.
inline void ExpectCreateFailuresLeaveNoTrace(const ModelWriter& writer, const ResourceStore& store)
{
    struct Case {
        const char* what;
        std::filesystem::path relativeTarget;
        bool targetIsFolder;
    };
    const Case cases[] = {
        {"folder missing", std::filesystem::path("missing") / ("model" + writer.extension), false},
        {"target is a folder", "model" + writer.extension, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        const std::filesystem::path target = dir.Path() / c.relativeTarget;
        if (c.targetIsFolder) {
            std::filesystem::create_directory(target);
            WriteFileBytes(target / "inside.txt", "old");
        }
        ExportRun run;
        const common::Status status = writer.run(target, store, run.context);
        EXPECT_FALSE(status.ok);
        EXPECT_NE(status.message.find(target.string()), std::string::npos) << status.message;
        ASSERT_EQ(run.messages.entries.size(), 1u);
        EXPECT_EQ(run.messages.entries[0].text, writer.failureBox);
        EXPECT_EQ(run.messages.entries[0].icon, writer.failureIcon);
        EXPECT_FALSE(run.messages.entries[0].question);
        EXPECT_TRUE(run.progress.statuses.empty());
        if (c.targetIsFolder) {
            EXPECT_TRUE(std::filesystem::is_directory(target));
            EXPECT_EQ(ReadFileBytes(target / "inside.txt"), "old");
        } else {
            EXPECT_FALSE(std::filesystem::exists(target.parent_path()));
        }
        EXPECT_EQ(CountTemporaryFiles(dir.Path()), 0);
    }
}

// Triangles that one thread formats in two chunks, so a cancel can come between them.
inline constexpr int kTrianglesForTwoChunks = static_cast<int>(kExportChunkItems) + 1000;

// A job cancelled before it starts (cancelAfterPercentCalls 0) or once the bar has moved that
// many times: a failed result, no completion text, and the target as it was before, both when
// an old file is there and when there is none; no temporary file left.
inline void ExpectCancelKeepsTarget(const ModelWriter& writer, const ResourceStore& store,
                                    int cancelAfterPercentCalls, unsigned threads = 1)
{
    for (const bool oldFileThere : {true, false}) {
        SCOPED_TRACE(oldFileThere ? "old file there" : "no old file");
        TempDir dir;
        const std::filesystem::path target = dir / ("model" + writer.extension);
        const std::string oldBytes = "the previous export\r\n";
        if (oldFileThere)
            WriteFileBytes(target, oldBytes);
        ExportRun run(threads);
        if (cancelAfterPercentCalls == 0)
            run.progress.cancelled = true;
        else
            run.progress.cancelAfterPercentCalls = cancelAfterPercentCalls;
        const common::Status status = writer.run(target, store, run.context);
        EXPECT_FALSE(status.ok);
        EXPECT_TRUE(run.progress.cancelled) << "the job ended before the cancel came";
        EXPECT_EQ(std::count(run.progress.statuses.begin(), run.progress.statuses.end(),
                             writer.statuses.back()),
                  0);
        if (cancelAfterPercentCalls == 0) {
            EXPECT_TRUE(run.progress.statuses.empty());
        }
        EXPECT_TRUE(run.messages.entries.empty());
        if (oldFileThere) {
            EXPECT_EQ(ReadFileBytes(target), oldBytes);
        } else {
            EXPECT_FALSE(std::filesystem::exists(target));
        }
        EXPECT_EQ(CountTemporaryFiles(dir.Path()), 0);
    }
}

// The file of a model big enough for several chunks of the parallel formatter is the same on
// one thread and on eight. Returns the one-thread bytes for further checks.
inline std::string ExpectSameBytesOnOneAndEightThreads(const ModelWriter& writer,
                                                       const ResourceStore& store)
{
    TempDir dir;
    const std::string one = ExportAndCheckJob(writer, store, dir / ("one" + writer.extension), 1);
    const std::string eight =
        ExportAndCheckJob(writer, store, dir / ("eight" + writer.extension), 8);
    EXPECT_EQ(one.size(), eight.size());
    EXPECT_TRUE(one == eight)
        << "first difference at byte "
        << std::distance(one.begin(),
                         std::mismatch(one.begin(), one.end(), eight.begin(), eight.end()).first);
    return one;
}

// The number of CR LF line ends in `text`; cheaper than SplitCrLfLines on files of millions
// of lines.
inline std::size_t CountCrLf(const std::string& text)
{
    std::size_t count = 0;
    for (std::size_t at = text.find("\r\n"); at != std::string::npos;
         at = text.find("\r\n", at + 2))
        ++count;
    return count;
}

// The lines of a CR LF text; a final line end does not start another line. Lines ended by a
// bare LF or CR stay inside their line, so a check of their text finds them.
inline std::vector<std::string> SplitCrLfLines(const std::string& text)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find("\r\n", start);
        if (end == std::string::npos) {
            lines.push_back(text.substr(start));
            break;
        }
        lines.push_back(text.substr(start, end - start));
        start = end + 2;
    }
    return lines;
}

// ---------------------------------------------------------------------------------------------
// Reading our files with other programs

struct ToolResult {
    bool started = false; // false: the program is not installed (or could not be run)
    int exitCode = -1;
    std::string output; // standard output and standard error, interleaved
};

// Runs arguments[0], looked up on PATH, with exactly these arguments (no shell), and collects
// what it prints.
inline ToolResult RunTool(const std::vector<std::string>& arguments)
{
    ToolResult result;
    int ends[2];
    if (pipe(ends) != 0)
        return result;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, ends[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, ends[1], STDERR_FILENO);
    posix_spawn_file_actions_addclose(&actions, ends[0]);
    posix_spawn_file_actions_addclose(&actions, ends[1]);
    std::vector<char*> argv;
    for (const std::string& a : arguments)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(ends[1]);
    if (spawned == 0) {
        char buffer[4096];
        for (;;) {
            const ssize_t n = read(ends[0], buffer, sizeof buffer);
            if (n > 0)
                result.output.append(buffer, static_cast<std::size_t>(n));
            else if (n == 0 || errno != EINTR)
                break;
        }
        int waitStatus = 0;
        while (waitpid(pid, &waitStatus, 0) < 0 && errno == EINTR) {
        }
        result.started = true;
        result.exitCode = WIFEXITED(waitStatus) ? WEXITSTATUS(waitStatus) : -1;
    }
    close(ends[0]);
    return result;
}

// The first whole number after `label` on the label's line of a tool's report
// ("Faces:   12" -> 12), or -1 when the label or the number is missing.
inline long NumberAfterLabel(const std::string& output, const std::string& label)
{
    const std::size_t at = output.find(label);
    if (at == std::string::npos)
        return -1;
    std::size_t p = at + label.size();
    while (p < output.size() && output[p] != '\n' && !(output[p] >= '0' && output[p] <= '9'))
        ++p;
    long value = -1;
    std::from_chars(output.data() + p, output.data() + output.size(), value);
    return value;
}

} // namespace builder
