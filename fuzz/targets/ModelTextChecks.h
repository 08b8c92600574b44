#pragma once

#include <string_view>

namespace fuzz {

// Reads `text` as a model file into a store that already holds a model and checks what the
// reader promises: a refusal leaves the store as it was and says why; an accepted model keeps
// the header and texture limits.
void CheckModelText(std::string_view text);

} // namespace fuzz
