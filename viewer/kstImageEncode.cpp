/*
 * Turns 24-bit red, green, blue rows into still-picture bytes. EncodeBmp fills a buffer sized for
 * an uncompressed bitmap. EncodeGif first runs ReduceColours, then streams the indexed picture
 * through giflib into a byte vector. ReduceColours builds a 32 × 32 × 32 histogram of every pixel
 * and repeatedly median-cuts the most populous splittable box until there are 256 boxes or none
 * can be split. It then averages each box into a palette entry and maps each used cell, then each
 * pixel, to its nearest entry. Fit, Splittable and Split work only on the shared cell vector and
 * the boxes that ReduceColours holds.
 */
#include "viewer/kstImageEncode.h"

#include <algorithm>
#include <cstring>
#include <string>

#include <gif_lib.h>

using namespace common;

namespace viewer {

namespace {

constexpr int kCellBits = 5;                  // per channel in the colour histogram
constexpr int kCellsPerAxis = 1 << kCellBits; // 32
constexpr int kCellCount = kCellsPerAxis * kCellsPerAxis * kCellsPerAxis;
constexpr int kMaxColours = 256;   // what one GIF colour table holds
constexpr int kGifMaxSide = 65535; // GIF stores sizes as 16-bit words

// The histogram cell of one pixel packs the top 5 bits of red, green and blue as r·1024 + g·32 +
// b, so (200, 100, 50) falls in cell 25·1024 + 12·32 + 6 = 25990.
int CellOf(const uint8_t* rgb)
{
    return ((rgb[0] >> 3) << 10) | ((rgb[1] >> 3) << 5) | (rgb[2] >> 3);
}

// The pixels of one histogram cell.
struct Cell {
    // Pixels that fell in the cell; sum holds their channel totals, so the cell's mean colour can
    // be recovered later.
    uint64_t count = 0;
    uint64_t sum[3] = {0, 0, 0};
};

// A box of the histogram: the cells whose coordinates lie within lo..hi on each axis.
struct Box {
    int lo[3];
    int hi[3];
    // Pixels in all of the box's cells, as set by Fit.
    uint64_t count;
};

// Same packing as CellOf, built from cell coordinates 0..31.
int CellIndex(int r, int g, int b)
{
    return (r << 10) | (g << 5) | b;
}

// Shrinks the box to the cells it holds pixels in and counts them.
void Fit(const std::vector<Cell>& cells, Box& box)
{
    // Starts inverted so the first used cell sets both bounds; a box with no pixels would be left
    // with lo 32, hi -1 and count 0.
    int lo[3] = {kCellsPerAxis, kCellsPerAxis, kCellsPerAxis};
    int hi[3] = {-1, -1, -1};
    uint64_t count = 0;
    for (int r = box.lo[0]; r <= box.hi[0]; ++r)
        for (int g = box.lo[1]; g <= box.hi[1]; ++g)
            for (int b = box.lo[2]; b <= box.hi[2]; ++b) {
                const Cell& cell = cells[CellIndex(r, g, b)];
                if (cell.count == 0)
                    continue;
                count += cell.count;
                const int at[3] = {r, g, b};
                for (int k = 0; k < 3; ++k) {
                    lo[k] = std::min(lo[k], at[k]);
                    hi[k] = std::max(hi[k], at[k]);
                }
            }
    for (int k = 0; k < 3; ++k) {
        box.lo[k] = lo[k];
        box.hi[k] = hi[k];
    }
    box.count = count;
}

// False for a box of one cell, which no split can divide.
bool Splittable(const Box& box)
{
    return box.lo[0] < box.hi[0] || box.lo[1] < box.hi[1] || box.lo[2] < box.hi[2];
}

// Splits `box` at the median of its pixels along its longest axis; `box` keeps the lower part.
Box Split(const std::vector<Cell>& cells, Box& box)
{
    // The longest axis; on a tie the lower axis wins (red before green before blue).
    int axis = 0;
    for (int k = 1; k < 3; ++k)
        if (box.hi[k] - box.lo[k] > box.hi[axis] - box.lo[axis])
            axis = k;
    // Pixels per slice along the axis.
    std::vector<uint64_t> slice(kCellsPerAxis, 0);
    for (int r = box.lo[0]; r <= box.hi[0]; ++r)
        for (int g = box.lo[1]; g <= box.hi[1]; ++g)
            for (int b = box.lo[2]; b <= box.hi[2]; ++b) {
                const int at[3] = {r, g, b};
                slice[at[axis]] += cells[CellIndex(r, g, b)].count;
            }
    uint64_t below = 0;
    int cut = box.lo[axis];
    // The last slice below the median, but never the box's last slice, so both halves keep pixels.
    for (int v = box.lo[axis]; v < box.hi[axis]; ++v) {
        below += slice[v];
        cut = v;
        // Worked example: slices of 4, 1 and 5 pixels with count 10 stop at the second slice (5 ×
        // 2 ≥ 10), so each half gets 5. Because Fit left lo and hi on used slices, both halves
        // hold pixels.
        if (below * 2 >= box.count)
            break;
    }
    Box upper = box;
    upper.lo[axis] = cut + 1;
    box.hi[axis] = cut;
    // Both halves are refitted so later splits and the palette see tight bounds and true counts.
    Fit(cells, box);
    Fit(cells, upper);
    return upper;
}

// giflib's output callback appends the encoded bytes to the vector that EGifOpen was given as user
// data; returning length reports every byte as taken.
int OutputToVector(GifFileType* gif, const GifByteType* data, int length)
{
    auto* out = static_cast<FrameBytes*>(gif->UserData);
    out->insert(out->end(), data, data + length);
    return length;
}

Status GifFailure(int error)
{
    // GifErrorString may give null for a code it does not know, hence the fallback text.
    const char* reason = GifErrorString(error);
    return Status::Fail(std::string("Cannot encode the GIF picture: ") +
                        (reason != nullptr ? reason : "unknown error") + ".");
}

} // namespace

Result<FrameBytes> EncodeBmp(const PixelRows& rows)
{
    Result<FrameBytes> result;
    if (rows.width < 1 || rows.height < 1) {
        result.status = Status::Fail("Cannot write an empty picture as a bitmap.");
        return result;
    }
    // The buffer is sized by BmpFileSize before WriteBmpFile fills it, told that the rows are red,
    // green, blue.
    result.value.resize(BmpFileSize(rows.width, rows.height));
    WriteBmpFile(rows, ChannelOrder::RedGreenBlue, result.value.data());
    return result;
}

IndexedPicture ReduceColours(const PixelRows& rows)
{
    IndexedPicture picture;
    // An empty picture yields width and height 0 with no palette and no indices.
    if (rows.width < 1 || rows.height < 1)
        return picture;
    picture.width = rows.width;
    picture.height = rows.height;

    std::vector<Cell> cells(kCellCount);
    for (int y = 0; y < rows.height; ++y) {
        const uint8_t* row = rows.Row(y);
        for (int x = 0; x < rows.width; ++x) {
            const uint8_t* p = row + x * 3;
            Cell& cell = cells[CellOf(p)];
            ++cell.count;
            for (int k = 0; k < 3; ++k)
                cell.sum[k] += p[k];
        }
    }

    std::vector<Box> boxes;
    // One box spans the whole histogram and is shrunk by Fit to the cells in use; its count is
    // then the pixel total.
    boxes.push_back({{0, 0, 0}, {kCellsPerAxis - 1, kCellsPerAxis - 1, kCellsPerAxis - 1}, 0});
    Fit(cells, boxes[0]);
    while (static_cast<int>(boxes.size()) < kMaxColours) {
        // The most populous box that still spans more than one cell; ties go to the first.
        int chosen = -1;
        for (int i = 0; i < static_cast<int>(boxes.size()); ++i)
            if (Splittable(boxes[i]) && (chosen < 0 || boxes[i].count > boxes[chosen].count))
                chosen = i;
        // Every box is a single cell, so a picture using fewer than 256 cells keeps one entry per
        // cell.
        if (chosen < 0)
            break;
        Box upper = Split(cells, boxes[chosen]);
        boxes.push_back(upper);
    }

    for (const Box& box : boxes) {
        uint64_t sum[3] = {0, 0, 0};
        for (int r = box.lo[0]; r <= box.hi[0]; ++r)
            for (int g = box.lo[1]; g <= box.hi[1]; ++g)
                for (int b = box.lo[2]; b <= box.hi[2]; ++b) {
                    const Cell& cell = cells[CellIndex(r, g, b)];
                    for (int k = 0; k < 3; ++k)
                        sum[k] += cell.sum[k];
                }
        std::array<uint8_t, 3> colour{};
        for (int k = 0; k < 3; ++k)
            colour[k] = static_cast<uint8_t>((sum[k] + box.count / 2) / box.count);
        picture.palette.push_back(colour);
    }

    // Each used cell takes the palette entry nearest to its own mean colour.
    std::vector<uint8_t> cellIndex(kCellCount, 0);
    for (int i = 0; i < kCellCount; ++i) {
        const Cell& cell = cells[i];
        if (cell.count == 0)
            continue;
        int mean[3];
        for (int k = 0; k < 3; ++k)
            mean[k] = static_cast<int>((cell.sum[k] + cell.count / 2) / cell.count);
        int best = 0;
        int bestDistance = -1;
        for (int e = 0; e < static_cast<int>(picture.palette.size()); ++e) {
            int distance = 0;
            for (int k = 0; k < 3; ++k) {
                const int d = mean[k] - picture.palette[e][k];
                distance += d * d;
            }
            // Squared distance decides; only a strictly smaller distance replaces best, so a tie
            // goes to the lower palette index.
            if (bestDistance < 0 || distance < bestDistance) {
                best = e;
                bestDistance = distance;
            }
        }
        // There are at most 256 palette entries, so the index fits a byte.
        cellIndex[i] = static_cast<uint8_t>(best);
    }

    picture.indices.resize(static_cast<std::size_t>(rows.width) * rows.height);
    for (int y = 0; y < rows.height; ++y) {
        const uint8_t* row = rows.Row(y);
        uint8_t* out = picture.indices.data() + static_cast<std::size_t>(y) * rows.width;
        for (int x = 0; x < rows.width; ++x)
            out[x] = cellIndex[CellOf(row + x * 3)];
    }
    return picture;
}

Result<FrameBytes> EncodeGif(const PixelRows& rows)
{
    Result<FrameBytes> result;
    if (rows.width < 1 || rows.height < 1) {
        result.status = Status::Fail("Cannot write an empty picture as a GIF.");
        return result;
    }
    if (rows.width > kGifMaxSide || rows.height > kGifMaxSide) {
        result.status = Status::Fail("Cannot write a picture larger than 65535 pixels as a GIF.");
        return result;
    }
    IndexedPicture picture = ReduceColours(rows);

    // The colour table is always full size: GIF tables hold a power of two entries, and 256 keeps
    // the code size at 8 bits whatever the picture holds.
    GifColorType colours[kMaxColours] = {};
    // Entries past the palette's size stay zero.
    for (std::size_t i = 0; i < picture.palette.size(); ++i)
        colours[i] = {picture.palette[i][0], picture.palette[i][1], picture.palette[i][2]};
    ColorMapObject* map = GifMakeMapObject(kMaxColours, colours);
    if (map == nullptr) {
        result.status = Status::Fail("Not enough memory to finish this operation.");
        return result;
    }

    int error = 0;
    // The encoded bytes accumulate in result.value through OutputToVector.
    GifFileType* gif = EGifOpen(&result.value, OutputToVector, &error);
    if (gif == nullptr) {
        GifFreeMapObject(map);
        result.status = GifFailure(error);
        return result;
    }
    // The screen descriptor uses colour resolution 8, background index 0 and the global map; one
    // full-size, non-interlaced image with no local map follows. The && stops at the first
    // failure, and the row loop runs only while every call has succeeded.
    bool ok = EGifPutScreenDesc(gif, picture.width, picture.height, 8, 0, map) == GIF_OK &&
              EGifPutImageDesc(gif, 0, 0, picture.width, picture.height, false, nullptr) == GIF_OK;
    for (int y = 0; ok && y < picture.height; ++y)
        ok = EGifPutLine(gif, picture.indices.data() + static_cast<std::size_t>(y) * picture.width,
                         picture.width) == GIF_OK;
    // Read before EGifCloseFile, which frees gif.
    const int putError = gif->Error;
    GifFreeMapObject(map);
    int closeError = 0;
    const bool closed = EGifCloseFile(gif, &closeError) == GIF_OK;
    // A put error outranks a close error; on failure result.value may still hold the bytes already
    // written.
    if (!ok)
        result.status = GifFailure(putError);
    else if (!closed)
        result.status = GifFailure(closeError);
    return result;
}

} // namespace viewer
