// What the builder's model file reader promises for any text; shared by the targets that
// read the unpacked text and the packed file.

#include "fuzz/targets/ModelTextChecks.h"

#include <string>

#include "builder/core/ModelFileParser.h"
#include "fuzz/FuzzSupport.h"
#include "fuzz/targets/FuzzHeaders.h"

using namespace builder;

namespace fuzz {

// Seeds the store with recognisable values (scan type 7, three frames, source " before", distance
// scale 2.5) and then loads `text`. On Failed, the header text and the scale must still match
// those seeds, no point grid may be allocated, and the refusal must carry a non-empty box.
// Outcomes other than Failed and LoadedGrid pass unchecked. A loaded grid needs frame and row
// counts within the builder's limits and a grid at least that large, and a present texture needs a
// colour map one larger than the texture in each direction.
void CheckModelText(std::string_view text)
{
    ResourceStore store;
    store.header.ScanType = 7;
    store.header.FrameCount = 3;
    store.header.SourceName = " before";
    store.settings.DistanceScale = 2.5;
    const std::string before = HeaderText(store.header);
    const ModelFileReading loaded = LoadModelText(store, text, "fuzz.kmf");
    if (loaded.load == ModelFileLoad::Failed) {
        const std::string& box = loaded.refusal.box;
        FUZZ_CHECK(HeaderText(store.header) == before, box);
        FUZZ_CHECK(store.settings.DistanceScale == 2.5, box);
        FUZZ_CHECK(!store.PointGridAllocated, box);
        FUZZ_CHECK(!loaded.refusal.ok() && !box.empty(), "a refusal without its box");
        return;
    }
    if (loaded.load != ModelFileLoad::LoadedGrid)
        return;
    const ScanHeader& h = store.header;
    FUZZ_CHECK(h.FrameCount >= 1 && h.FrameCount <= kMaxFrames, HeaderText(h));
    FUZZ_CHECK(h.RowCount >= 1 && h.RowCount <= kMaxImageSize, HeaderText(h));
    FUZZ_CHECK(store.grid.frames >= h.FrameCount && store.grid.rows >= h.RowCount, HeaderText(h));
    if (store.texture.TexturePresent == 1)
        FUZZ_CHECK(store.colorMap.width == store.texture.TextureWidth + 1 &&
                       store.colorMap.height == store.texture.TextureHeight + 1,
                   "colour map of another size than the texture");
}

} // namespace fuzz
