#pragma once

#include <algorithm>
#include <cstdlib>

#include <QImage>

// The number of pixels in which the pictures `a` and `b`, of the same size, differ by more than
// `tolerance` in any channel, alpha included: 0 compares them exactly.
inline int DifferingPixels(const QImage& a, const QImage& b, int tolerance = 0)
{
    int differing = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            const int distance =
                std::max({std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                          std::abs(qBlue(p) - qBlue(q)), std::abs(qAlpha(p) - qAlpha(q))});
            differing += distance > tolerance ? 1 : 0;
        }
    return differing;
}
