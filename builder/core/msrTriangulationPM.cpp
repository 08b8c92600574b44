#include "builder/core/msrTriangulationPM.h"

#include <algorithm>
#include <cassert>
#include <cstddef>
#include <limits>
#include <vector>

using namespace common;

namespace builder {

namespace {

enum class Shape { A, B, ClosingA, ClosingB };

// Frames and rows of the header that the allocated grid really holds.
int32_t UsedFrames(const ResourceStore& store)
{
    return std::clamp(store.header.FrameCount, 0, store.grid.frames);
}

int32_t UsedRows(const ResourceStore& store)
{
    return std::clamp(store.header.RowCount, 0, store.grid.rows);
}

bool Present(const PointGrid& grid, int32_t frame, int32_t row)
{
    return grid.At(frame, row).X != kNothingValue;
}

// Walks the cells of one frame and calls emit(shape, row) for every triangle they give, in the
// order the model lists them. Counting and writing both go through here, so the two passes of
// SweepGrid cannot disagree.
template <class Emit>
void SweepFrame(const PointGrid& grid, int32_t frameCount, int32_t rowCount, int32_t i, Emit&& emit)
{
    const bool hasNextFrame = i + 1 < frameCount;
    // A cell needs its upper row below the last one: j + 1 < rowCount - 1.
    for (int32_t j = 0; j + 1 < rowCount - 1; ++j) {
        if (!Present(grid, i, j))
            continue;
        if (hasNextFrame) {
            if (Present(grid, i + 1, j) && Present(grid, i, j + 1)) {
                emit(Shape::A, j);
                if (Present(grid, i + 1, j + 1))
                    emit(Shape::B, j);
            }
        } else if (Present(grid, 0, j) && Present(grid, i, j + 1)) {
            emit(Shape::ClosingA, j);
            if (Present(grid, 0, j + 1))
                emit(Shape::ClosingB, j);
        }
    }
}

struct Corner {
    int32_t frame;
    int32_t row;
};

void WriteTriangle(ResourceStore& store, int32_t i, int32_t t, Corner c0, Corner c1, Corner c2,
                   int32_t code0, int32_t code1, int32_t code2)
{
    const PointGrid& grid = store.grid;
    const ScanPoint& p0 = grid.At(c0.frame, c0.row);
    const ScanPoint& p1 = grid.At(c1.frame, c1.row);
    const ScanPoint& p2 = grid.At(c2.frame, c2.row);
    const auto index = static_cast<std::size_t>(t);
    TriangleModel& model = store.model;

    model.ModelVertices[index] = TriangleVertices{p0.X, static_cast<double>(c0.row), p0.Z,
                                                  p1.X, static_cast<double>(c1.row), p1.Z,
                                                  p2.X, static_cast<double>(c2.row), p2.Z};

    TriangleTexCoords& tex = model.TexCoords[index];
    tex = TriangleTexCoords{};
    tex.Corner0 = code0;
    tex.Corner1 = code1;
    tex.Corner2 = code2;

    // The corner heights are whole rows, so these are exactly the rows the delete tools get
    // back when they round the heights to record a hidden triangle on its own frame.
    const bool deleted = grid.At(i, c0.row).Keep == 0 && grid.At(i, c1.row).Keep == 0 &&
                         grid.At(i, c2.row).Keep == 0;
    model.TriangleInfos[index] = TriangleInfo{i, static_cast<uint8_t>(deleted ? 0 : 1)};
}

void EmitShape(ResourceStore& store, Shape shape, int32_t i, int32_t j, int32_t t)
{
    switch (shape) {
    case Shape::A:
        EmitTriangleA(store, i, j, t);
        break;
    case Shape::B:
        EmitTriangleB(store, i, j, t);
        break;
    case Shape::ClosingA:
        EmitClosingTriangleA(store, i, j, t);
        break;
    case Shape::ClosingB:
        EmitClosingTriangleB(store, i, j, t);
        break;
    }
}

// Makes room for `entries` entries in each of the four arrays; new entries carry the empty
// marks, as after InitModel.
void EnsureModelRoom(TriangleModel& model, std::size_t entries)
{
    if (model.ModelVertices.size() < entries)
        model.ModelVertices.resize(entries, TriangleVertices{});
    if (model.FaceNormals.size() < entries)
        model.FaceNormals.resize(entries, FaceNormal{});
    if (model.TexCoords.size() < entries)
        model.TexCoords.resize(entries, TriangleTexCoords{});
    if (model.TriangleInfos.size() < entries)
        model.TriangleInfos.resize(entries, TriangleInfo{});
    model.ModelAllocated = true;
}

} // namespace

int32_t Triangulate(ResourceStore& store, unsigned threads)
{
    FreeModel(store);
    AllocModel(store);
    InitModel(store);
    return SweepGrid(store, threads);
}

int32_t SweepGrid(ResourceStore& store, unsigned threads)
{
    const int32_t frameCount = UsedFrames(store);
    const int32_t rowCount = UsedRows(store);

    // Where a frame's triangles start depends on how many the frames before it made: count
    // each frame first, sum the counts in order, then let the frames write their triangles at
    // the positions they now know, all at once.
    std::vector<int64_t> firstTriangle(static_cast<std::size_t>(frameCount) + 1, 0);
    ParallelFor(frameCount, threads, [&](int64_t firstFrame, int64_t endFrame) {
        for (int64_t frame = firstFrame; frame < endFrame; ++frame)
            firstTriangle[static_cast<std::size_t>(frame) + 1] =
                CountFrameTriangles(store, static_cast<int32_t>(frame));
    });
    for (std::size_t frame = 1; frame < firstTriangle.size(); ++frame)
        firstTriangle[frame] += firstTriangle[frame - 1];
    const int64_t triangles = firstTriangle.back();
    assert(triangles < std::numeric_limits<int32_t>::max() && "triangle indices are int32");

    EnsureModelRoom(store.model, static_cast<std::size_t>(triangles) + 1);
    ParallelFor(frameCount, threads, [&](int64_t firstFrame, int64_t endFrame) {
        for (auto frame = static_cast<int32_t>(firstFrame); frame < endFrame; ++frame) {
            auto t = static_cast<int32_t>(firstTriangle[static_cast<std::size_t>(frame)]);
            SweepFrame(store.grid, frameCount, rowCount, frame, [&](Shape shape, int32_t row) {
                EmitShape(store, shape, frame, row, t);
                ++t;
            });
        }
    });

    const auto end = static_cast<std::size_t>(triangles);
    store.model.ModelVertices[end] = TriangleVertices{};
    store.model.FaceNormals[end] = FaceNormal{};
    store.model.TexCoords[end] = TriangleTexCoords{};
    store.model.TriangleInfos[end] = TriangleInfo{};
    return static_cast<int32_t>(triangles);
}

int32_t CountFrameTriangles(const ResourceStore& store, int32_t frame)
{
    int32_t count = 0;
    SweepFrame(store.grid, UsedFrames(store), UsedRows(store), frame,
               [&count](Shape, int32_t) { ++count; });
    return count;
}

void EmitTriangleA(ResourceStore& store, int32_t i, int32_t j, int32_t t)
{
    WriteTriangle(store, i, t, {i, j}, {i, j + 1}, {i + 1, j}, 1, 2, 2);
}

void EmitTriangleB(ResourceStore& store, int32_t i, int32_t j, int32_t t)
{
    WriteTriangle(store, i, t, {i, j + 1}, {i + 1, j + 1}, {i + 1, j}, 2, 2, 1);
}

void EmitClosingTriangleA(ResourceStore& store, int32_t i, int32_t j, int32_t t)
{
    WriteTriangle(store, i, t, {i, j}, {i, j + 1}, {0, j}, 2, 1, 1);
}

void EmitClosingTriangleB(ResourceStore& store, int32_t i, int32_t j, int32_t t)
{
    WriteTriangle(store, i, t, {i, j + 1}, {0, j + 1}, {0, j}, 1, 2, 1);
}

} // namespace builder
