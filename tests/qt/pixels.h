// Pixel counts for the renderer's tests: what a person would see in an area.
#pragma once

#include <QColor>
#include <QImage>
#include <QRect>

#include <cstdlib>

namespace qel {

// Pixels in `area` within `tolerance` of `colour` in every channel (text edges blend).
inline int count_near(const QImage& image, QRect area, const QColor& colour, int tolerance = 40) {
    area = area.intersected(image.rect());
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor c(image.pixel(x, y));
            if (std::abs(c.red() - colour.red()) <= tolerance && std::abs(c.green() - colour.green()) <= tolerance &&
                std::abs(c.blue() - colour.blue()) <= tolerance)
                ++n;
        }
    return n;
}

// Pixels in `area` that differ from `background` (something was drawn there).
inline int count_not(const QImage& image, QRect area, const QColor& background, int tolerance = 24) {
    return area.intersected(image.rect()).width() * area.intersected(image.rect()).height() -
           count_near(image, area, background, tolerance);
}

}  // namespace qel
