#pragma once

#include <initializer_list>

class QLabel;

namespace common {

// Sizes each label to its text and stacks them upwards, the first lowest, its bottom edge `gap`
// above `bottom` and each next one `gap` above the one before; a larger font moves the texts up
// instead of onto each other. Hidden labels are sized but take no room. Labels keep their x.
void StackLabelsUpwards(std::initializer_list<QLabel*> labels, int bottom, int gap);

} // namespace common
