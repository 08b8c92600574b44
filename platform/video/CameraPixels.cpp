#include "platform/video/CameraPixels.h"

#include <algorithm>
#include <array>
#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

using namespace common;

namespace platform {

namespace {

// BT.601 limited range: luma 16 .. 235 and chroma 16 .. 240 spread over 0 .. 255, in 16-bit
// fixed point (255/219 = 1.16438 is 76309 / 65536 and so on). Eight bits of fraction would put
// saturated colours one step off. Every term depends on one byte only, so each is a table of
// 256 values, made once; the sums' whole parts are clamped through a table too. The chroma terms
// are shared by the two pixels of a pair.
struct YuvTables {
    std::array<int32_t, 256> luma{};   // 76309 (y - 16) + 32768 (the 32768 rounds)
    std::array<int32_t, 256> blueU{};  // 132201 (u - 128)
    std::array<int32_t, 256> greenU{}; // -25675 (u - 128)
    std::array<int32_t, 256> greenV{}; // -53279 (v - 128)
    std::array<int32_t, 256> redV{};   // 104597 (v - 128)
    // clamp[k] = k - kClampOffset kept within 0 .. 255, for every whole part a sum can have.
    static constexpr int kClampOffset = 512;
    std::array<uint8_t, 1536> clamp{};

    YuvTables()
    {
        for (int i = 0; i < 256; ++i) {
            luma[static_cast<std::size_t>(i)] = 76309 * (i - 16) + 32768;
            blueU[static_cast<std::size_t>(i)] = 132201 * (i - 128);
            greenU[static_cast<std::size_t>(i)] = -25675 * (i - 128);
            greenV[static_cast<std::size_t>(i)] = -53279 * (i - 128);
            redV[static_cast<std::size_t>(i)] = 104597 * (i - 128);
        }
        for (std::size_t k = 0; k < clamp.size(); ++k)
            clamp[k] = static_cast<uint8_t>(std::clamp(static_cast<int>(k) - kClampOffset, 0, 255));
    }

    uint8_t Clamped(int32_t sum) const
    {
        return clamp[static_cast<std::size_t>((sum >> 16) + kClampOffset)];
    }
};

const YuvTables& Tables()
{
    static const YuvTables tables;
    return tables;
}

struct ChromaTerms {
    int32_t blue, green, red;
};

ChromaTerms ChromaOf(const YuvTables& t, uint8_t u, uint8_t v)
{
    return {t.blueU[u], t.greenU[u] + t.greenV[v], t.redV[v]};
}

void PutYuvPixel(const YuvTables& t, uint8_t y, const ChromaTerms& chroma, uint8_t* bgr)
{
    const int32_t c = t.luma[y];
    bgr[0] = t.Clamped(c + chroma.blue);
    bgr[1] = t.Clamped(c + chroma.green);
    bgr[2] = t.Clamped(c + chroma.red);
}

#if defined(__x86_64__)
// The whole parts of eight 16.16 sums as eight 16-bit values (they lie well within 16 bits).
__attribute__((target("avx2"))) inline __m128i WholeParts(__m256i sum)
{
    const __m256i shifted = _mm256_srai_epi32(sum, 16);
    return _mm_packs_epi32(_mm256_castsi256_si128(shifted), _mm256_extracti128_si256(shifted, 1));
}

// The same sums as the tables make, eight pixels at a time in 32-bit lanes, so the bytes are the
// same; the packs' saturation is the clamp. Returns how many pixels it did (a multiple of 8);
// the caller converts the rest.
__attribute__((target("avx2"))) int32_t ConvertYuyvRowAvx2(const uint8_t* in, int32_t width,
                                                           uint8_t* out)
{
    const __m128i lumaBytes =
        _mm_setr_epi8(0, 2, 4, 6, 8, 10, 12, 14, -1, -1, -1, -1, -1, -1, -1, -1);
    const __m128i uBytes = _mm_setr_epi8(1, 1, 5, 5, 9, 9, 13, 13, -1, -1, -1, -1, -1, -1, -1, -1);
    const __m128i vBytes =
        _mm_setr_epi8(3, 3, 7, 7, 11, 11, 15, 15, -1, -1, -1, -1, -1, -1, -1, -1);
    // From blue 0..7 and green 0..7 (one register) and red 0..7: B G R B G R ... for pixels 0 to
    // 5 and one third, then the rest.
    const __m128i firstFromBg =
        _mm_setr_epi8(0, 8, -1, 1, 9, -1, 2, 10, -1, 3, 11, -1, 4, 12, -1, 5);
    const __m128i firstFromR =
        _mm_setr_epi8(-1, -1, 0, -1, -1, 1, -1, -1, 2, -1, -1, 3, -1, -1, 4, -1);
    const __m128i restFromBg =
        _mm_setr_epi8(13, -1, 6, 14, -1, 7, 15, -1, -1, -1, -1, -1, -1, -1, -1, -1);
    const __m128i restFromR =
        _mm_setr_epi8(-1, 5, -1, -1, 6, -1, -1, 7, -1, -1, -1, -1, -1, -1, -1, -1);
    const __m256i lumaOffset = _mm256_set1_epi32(16);
    const __m256i chromaOffset = _mm256_set1_epi32(128);
    const __m256i rounding = _mm256_set1_epi32(32768);
    int32_t x = 0;
    for (; x + 8 <= width; x += 8, in += 16, out += 24) {
        const __m128i pairs = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in));
        const __m256i y =
            _mm256_sub_epi32(_mm256_cvtepu8_epi32(_mm_shuffle_epi8(pairs, lumaBytes)), lumaOffset);
        const __m256i u =
            _mm256_sub_epi32(_mm256_cvtepu8_epi32(_mm_shuffle_epi8(pairs, uBytes)), chromaOffset);
        const __m256i v =
            _mm256_sub_epi32(_mm256_cvtepu8_epi32(_mm_shuffle_epi8(pairs, vBytes)), chromaOffset);
        const __m256i c =
            _mm256_add_epi32(_mm256_mullo_epi32(y, _mm256_set1_epi32(76309)), rounding);
        const __m256i b = _mm256_add_epi32(c, _mm256_mullo_epi32(u, _mm256_set1_epi32(132201)));
        const __m256i g =
            _mm256_add_epi32(c, _mm256_add_epi32(_mm256_mullo_epi32(u, _mm256_set1_epi32(-25675)),
                                                 _mm256_mullo_epi32(v, _mm256_set1_epi32(-53279))));
        const __m256i r = _mm256_add_epi32(c, _mm256_mullo_epi32(v, _mm256_set1_epi32(104597)));
        const __m128i bg = _mm_packus_epi16(WholeParts(b), WholeParts(g));
        const __m128i rr = _mm_packus_epi16(WholeParts(r), _mm_setzero_si128());
        const __m128i first =
            _mm_or_si128(_mm_shuffle_epi8(bg, firstFromBg), _mm_shuffle_epi8(rr, firstFromR));
        const __m128i rest =
            _mm_or_si128(_mm_shuffle_epi8(bg, restFromBg), _mm_shuffle_epi8(rr, restFromR));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out), first);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out + 16), rest);
    }
    return x;
}

bool HasAvx2()
{
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
}
#endif

void ConvertYuyvRow(const uint8_t* in, int32_t width, uint8_t* out)
{
    const YuvTables& t = Tables();
    int32_t x = 0;
#if defined(__x86_64__)
    if (HasAvx2()) {
        x = ConvertYuyvRowAvx2(in, width, out);
        in += 2 * static_cast<std::ptrdiff_t>(x);
        out += 3 * static_cast<std::ptrdiff_t>(x);
    }
#endif
    for (; x + 1 < width; x += 2, in += 4, out += 6) {
        const ChromaTerms chroma = ChromaOf(t, in[1], in[3]);
        PutYuvPixel(t, in[0], chroma, out);
        PutYuvPixel(t, in[2], chroma, out + 3);
    }
    // An odd width: the last pixel has its pair's chroma to itself.
    if (width % 2 != 0)
        PutYuvPixel(t, in[0], ChromaOf(t, in[1], in[3]), out);
}

void SizeFrame(int32_t width, int32_t height, VideoFrame& out)
{
    out.width = width;
    out.height = height;
    out.pixels.resize(static_cast<std::size_t>(width) * height * 3u);
}

} // namespace

void ConvertYuyvToBgr(const uint8_t* yuyv, int32_t width, int32_t height, std::size_t bytesPerLine,
                      VideoFrame& out)
{
    SizeFrame(width, height, out);
    for (int32_t y = 0; y < height; ++y)
        ConvertYuyvRow(yuyv + y * bytesPerLine, width, out.Row(y));
}

void ConvertRgb24ToBgr(const uint8_t* rgb, int32_t width, int32_t height, std::size_t bytesPerLine,
                       bool blueFirst, VideoFrame& out)
{
    SizeFrame(width, height, out);
    for (int32_t y = 0; y < height; ++y) {
        const uint8_t* in = rgb + y * bytesPerLine;
        uint8_t* row = out.Row(y);
        if (blueFirst) {
            std::memcpy(row, in, static_cast<std::size_t>(width) * 3u);
            continue;
        }
        for (int32_t x = 0; x < width; ++x, in += 3, row += 3) {
            row[0] = in[2];
            row[1] = in[1];
            row[2] = in[0];
        }
    }
}

Status DecodeMjpegFrame(const uint8_t* data, std::size_t size, int32_t width, int32_t height,
                        VideoFrame& out)
{
    SizeFrame(width, height, out);
    if (size == 0)
        return Status::Fail("Cannot decode the camera's JPEG frame: it is empty");
    JpegDecodeRules rules;
    // The fast transform is plenty for live video.
    rules.transform = JpegTransform::Fast;
    // A frame of another size would write past the rows or leave them half filled.
    rules.acceptSize = [width, height](unsigned w, unsigned h) {
        return w == static_cast<unsigned>(width) && h == static_cast<unsigned>(height);
    };
    rules.rowsFor = [&out](int, int) { return RowsOf(out); };
    const JpegDecodeResult decoded = DecodeJpegRows(data, size, rules);
    switch (decoded.outcome) {
    case JpegOutcome::Decoded:
        return Status::Ok();
    case JpegOutcome::Damaged:
        return Status::Fail("Cannot decode the camera's JPEG frame: " + decoded.reason);
    default:
        return Status::Fail("Cannot decode the camera's JPEG frame: the image is " +
                            std::to_string(decoded.width) + "x" + std::to_string(decoded.height) +
                            ", the stream " + std::to_string(width) + "x" + std::to_string(height));
    }
}

} // namespace platform
