/*
 * Computes the preview's numbers. CenterModel finds the extent of the triangle list up to its end
 * entry in parallel chunks, merges those extents, derives offsets and sizes and rewrites every
 * corner. FitView scales a view box to those sizes, PreviewPanelBox and LayoutGraphicsPanel give
 * the panel's geometry, and GreenLogoBuffer and CopyLogoPicture fill the logo texture buffers.
 */
#include "scanner/preview/msrPreviewModelPM.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "common/NumberFormat.h"

using namespace geometry;

using namespace common;

namespace scanner {

namespace {

// Bounds start inverted (+inf low, -inf high), so the first Add sets both, and an Extent with
// nothing added leaves a merge unchanged.
struct Extent {
    double low[3] = {std::numeric_limits<double>::infinity(),
                     std::numeric_limits<double>::infinity(),
                     std::numeric_limits<double>::infinity()};
    double high[3] = {-std::numeric_limits<double>::infinity(),
                      -std::numeric_limits<double>::infinity(),
                      -std::numeric_limits<double>::infinity()};

    void Add(const PreviewVector& v)
    {
        const double p[3] = {v.X, v.Y, v.Z};
        for (int k = 0; k < 3; ++k) {
            low[k] = std::min(low[k], p[k]);
            high[k] = std::max(high[k], p[k]);
        }
    }
    void Add(const Extent& other)
    {
        for (int k = 0; k < 3; ++k) {
            low[k] = std::min(low[k], other.low[k]);
            high[k] = std::max(high[k], other.high[k]);
        }
    }
};

// Triangles from the returned index onward are ignored by the centring.
int64_t EndOfList(const std::vector<PreviewTriangle>& list, unsigned threads)
{
    return ParallelFindFirst(static_cast<int64_t>(list.size()), threads, [&list](int64_t t) {
        return IsPreviewEnd(list[static_cast<std::size_t>(t)]);
    });
}

} // namespace

PreviewMeasures CenterModel(ScannerStore& store, unsigned threads)
{
    std::vector<PreviewTriangle>& list = store.PreviewTriangles;
    const int64_t end = EndOfList(list, threads);
    PreviewMeasures m;
    // An empty list, or one whose first entry is the end entry, returns all-zero measures and is
    // not touched.
    if (end == 0)
        return m;
    // Each chunk gets its own Extent slot, so threads never write the same one; the slots are
    // merged serially afterwards.
    std::vector<Extent> parts(static_cast<std::size_t>(ParallelChunkCount(end, threads)));
    ParallelForChunks(end, threads, [&](int chunk, int64_t begin, int64_t stop) {
        Extent e;
        for (auto t = static_cast<std::size_t>(begin); t < static_cast<std::size_t>(stop); ++t) {
            e.Add(list[t].Vertex1);
            e.Add(list[t].Vertex2);
            e.Add(list[t].Vertex3);
        }
        parts[static_cast<std::size_t>(chunk)] = e;
    });
    Extent all;
    for (const Extent& e : parts)
        all.Add(e);
    // Example: x from -10 to 30 gives offset RoundHalfUp(20 / -2) = -10 and size 30 + 10 = 40, so
    // x then spans -20..20. For x from 10 to 30 the size is also 40.
    m.ModelOffsetX = RoundHalfUp((all.high[0] + all.low[0]) / -2.0);
    m.ModelOffsetY = RoundHalfUp((all.high[1] + all.low[1]) / -2.0);
    m.ModelOffsetZ = RoundHalfUp((all.high[2] + all.low[2]) / -2.0);
    m.ModelSizeX = RoundHalfUp(std::fabs(all.high[0]) + std::fabs(all.low[0]));
    m.ModelSizeY = RoundHalfUp(std::fabs(all.high[1]) + std::fabs(all.low[1]));
    // The rounded offsets are used, so the centre can lie up to half a unit from the origin.
    const double dx = m.ModelOffsetX, dy = m.ModelOffsetY, dz = m.ModelOffsetZ;
    auto moved = [dx, dy, dz](const PreviewVector& v) {
        return PreviewVector{v.X + dx, -(v.Y + dy), v.Z + dz};
    };
    ParallelFor(end, threads, [&](int64_t begin, int64_t stop) {
        for (auto t = static_cast<std::size_t>(begin); t < static_cast<std::size_t>(stop); ++t) {
            PreviewTriangle& p = list[t];
            // All three corners are read before any is written, so Vertex1 and Vertex3 change
            // places without one being overwritten first.
            const PreviewVector first = moved(p.Vertex3);
            const PreviewVector second = moved(p.Vertex2);
            const PreviewVector third = moved(p.Vertex1);
            p.Vertex1 = first;
            p.Vertex2 = second;
            p.Vertex3 = third;
        }
    });
    return m;
}

bool FitView(const PreviewMeasures& measures, ViewBox& box)
{
    const int32_t size = std::max(measures.ModelSizeX, measures.ModelSizeY);
    if (size <= 0)
        return false;
    // Example: OrthoLeft -400 with S 200 gives f = -400 / -100 * 0.75 = 3, so the new left is -400
    // / 3, about -133.3, which is -200 / 1.5.
    const double f = box.OrthoLeft / (size * -0.5) * kPreviewFitMargin;
    // A box of zero width, or one already broken, has no scale to correct.
    if (!std::isfinite(f) || f == 0.0)
        return false;
    // All four sides are computed and checked before any is stored, so a failure leaves the box
    // unchanged.
    const double sides[4] = {box.OrthoLeft / f, box.OrthoRight / f, box.OrthoBottom / f,
                             box.OrthoTop / f};
    for (double s : sides) {
        if (!std::isfinite(s))
            return false;
    }
    box.OrthoLeft = sides[0];
    box.OrthoRight = sides[1];
    box.OrthoBottom = sides[2];
    box.OrthoTop = sides[3];
    return true;
}

ViewBox PreviewPanelBox(int32_t w, int32_t h)
{
    ViewBox box = PanelViewBox(w, h);
    // Both depth planes come from the width alone.
    box.OrthoNear = w;
    box.OrthoFar = -w;
    return box;
}

PanelLayout LayoutGraphicsPanel(int32_t clientWidth, int32_t clientHeight, double aspect)
{
    PanelLayout l;
    // Example: client 800 x 600 at 4:3 gives box 788 x 552, panel height 528, width
    // RoundHalfUp(552 * 4 / 3) = 736, left RoundHalfUp((788 - 736) / 2) = 26.
    l.boxHeight = std::max(clientHeight - 48, 1);
    l.boxWidth = std::max(clientWidth - 12, 1);
    // A non-finite, zero or negative aspect falls back to 4:3.
    const double a = std::isfinite(aspect) && aspect > 0 ? aspect : 4.0 / 3.0;
    l.panelHeight = std::max(l.boxHeight - 24, 1);
    l.panelWidth = std::max(RoundHalfUp(l.boxHeight * a), 1);
    l.panelTop = 12;
    // A panel wider than its box is pinned to the left edge at 0.
    l.panelLeft = std::max(RoundHalfUp((l.boxWidth - RoundHalfUp(a * l.boxHeight)) / 2.0), 0);
    return l;
}

std::vector<uint8_t> GreenLogoBuffer()
{
    constexpr auto pixels = static_cast<std::size_t>(kLogoBufferSide) * kLogoBufferSide;
    std::vector<uint8_t> buffer(pixels * 3, 0);
    for (std::size_t p = 0; p < pixels; ++p)
        buffer[3 * p + 1] = 255;
    return buffer;
}

bool CopyLogoPicture(const std::vector<uint8_t>& rgb, int32_t width, int32_t height,
                     std::vector<uint8_t>& buffer)
{
    // The buffer is reset first, so every refusal below leaves it all green.
    buffer = GreenLogoBuffer();
    if (width <= 0 || height <= 0 || width > kLogoBufferSide || height > kLogoBufferSide)
        return false;
    const auto rowBytes = static_cast<std::size_t>(width) * 3;
    if (rgb.size() != rowBytes * static_cast<std::size_t>(height))
        return false;
    constexpr auto bufferRow = static_cast<std::size_t>(kLogoBufferSide) * 3;
    // Rows are copied at the buffer's 3072-byte stride; columns past `width` and rows past
    // `height` stay green.
    for (int32_t r = 0; r < height; ++r)
        std::memcpy(buffer.data() + static_cast<std::size_t>(r) * bufferRow,
                    rgb.data() + static_cast<std::size_t>(r) * rowBytes, rowBytes);
    return true;
}

} // namespace scanner
