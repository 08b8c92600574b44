#pragma once

#include <array>
#include <string>
#include <string_view>

#include "builder/core/ResourceStore.h"
#include "common/Status.h"

namespace builder {

// The unpacked text of a native model file, read into plain values. Nothing here touches a
// store or shows a message: LoadModelText decides what changes and what the user sees.

// Everything a model file sets.
struct ModelFileContents {
    // ModelFormatVersion and ScanType always; for type 2 also the header values up to
    // HeaderExtra, SourceName and RowCount. The other values are as given to the parser.
    ScanHeader header;
    PointGrid grid; // X, Z and Keep of each point line
    double DistanceScale = 0;
    int32_t DistanceUnit = 0;
    ColorEntity surface;                                  // on the 0-to-1 scale
    std::array<SoftenStep, kSoftenHistoryRows> history{}; // rows beyond the stored ones empty
    TextureHeader texture;
    ColorMap colorMap; // only with a texture; red where the file gives no pixel
};

// Reads the first line of `text` and, for scan type 2, the whole model (see LoadModelFile for
// what each line sets and which checks it makes). `header` and `texture` give the values the
// file does not hold. Large point sections are read on all cores with the result and messages
// of one reader. `name` stands for the file in messages. Fails with the reason (a sentence fit
// to follow "Opening of KMF file Failed. ") when the text is damaged. Throws std::bad_alloc when
// memory runs out.
common::Result<ModelFileContents> ParseModelText(std::string_view text, const std::string& name,
                                                 const ScanHeader& header,
                                                 const TextureHeader& texture);

} // namespace builder
