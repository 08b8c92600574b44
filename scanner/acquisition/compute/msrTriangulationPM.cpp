#include "scanner/acquisition/compute/msrTriangulationPM.h"

#include <algorithm>

using namespace geometry;

namespace scanner {

namespace {

bool Present(const MapPoint& p)
{
    return p.X != kNothingValue;
}

PreviewVector Corner(const MapPoint& p, int32_t row)
{
    return {p.X, static_cast<double>(row), p.Z};
}

} // namespace

int32_t Triangulate(ScannerStore& store)
{
    // AllocModel leaves every entry as InitModel does; clearing the list a second time would
    // write its whole size (hundreds of megabytes for a large scan) once more for nothing.
    AllocModel(store);
    store.TriangleCursor = 0;
    const int32_t frameCount = std::clamp(store.header.FrameCount, 0, store.grid.frames);
    const int32_t rowCount = std::clamp(store.header.RowCount, 0, store.grid.rows);
    // The sweep also visits frame FrameCount itself, which never emits; it stays inside the grid.
    const int32_t lastVisited = std::min(frameCount, store.grid.frames - 1);
    // One entry stays free as the end of the list, whatever the grid holds.
    const auto room = static_cast<int32_t>(store.PreviewTriangles.size()) - 1;
    MapGrid& grid = store.grid;
    auto emit = [&](int32_t frame, const PreviewVector& a, const PreviewVector& b,
                    const PreviewVector& c) {
        if (store.TriangleCursor >= room)
            return;
        PreviewTriangle& t = store.PreviewTriangles[static_cast<std::size_t>(store.TriangleCursor)];
        t.Vertex1 = a;
        t.Vertex2 = b;
        t.Vertex3 = c;
        t.Frame = frame;
        ++store.TriangleCursor;
    };
    for (int32_t i = 0; i <= lastVisited; ++i) {
        for (int32_t j = rowCount - 1; j >= 0; --j) {
            const MapPoint& p = grid.At(i, j);
            if (!Present(p) || j < 3)
                continue;
            int32_t next = -1;
            if (i + 1 < frameCount)
                next = i + 1;
            else if (i == frameCount - 1)
                next = 0;
            if (next < 0)
                continue;
            const MapPoint& right = grid.At(next, j);
            const MapPoint& rightBelow = grid.At(next, j - 1);
            const MapPoint& below = grid.At(i, j - 1);
            if (Present(right) && Present(rightBelow)) {
                emit(i, Corner(p, j), Corner(right, j), Corner(rightBelow, j - 1));
                if (Present(below))
                    emit(i, Corner(p, j), Corner(rightBelow, j - 1), Corner(below, j - 1));
            }
        }
    }
    return store.TriangleCursor;
}

} // namespace scanner
