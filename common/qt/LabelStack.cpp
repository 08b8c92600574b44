/*
 * Stacks labels upwards above a bottom line, each keeping its x.
 */
#include "common/qt/LabelStack.h"

#include <QLabel>

namespace common {

void StackLabelsUpwards(std::initializer_list<QLabel*> labels, int bottom, int gap)
{
    int nextBottom = bottom - gap;
    for (QLabel* label : labels) {
        label->adjustSize();
        if (label->isHidden())
            continue;
        // Example: with bottom 200, gap 4 and a label 20 high, the label moves to y 176, and the
        // next label's bottom becomes 172.
        label->move(label->x(), nextBottom - label->height());
        nextBottom = label->y() - gap;
    }
}

} // namespace common
