#pragma once

#include <memory>

#include <QString>

#include "frame/page.h"

namespace morphello {

// One catalogue row as the home page holds it; immutable once built.
struct ConverterEntry {
    QString title;               // the stored title, letter case as written ("JPG TO WEBP")
    std::shared_ptr<Page> page;  // built once with the row
    QString iconAsset;           // path of the card's SVG icon ("assets/svg/JPGTOWEBP.svg")

    bool operator==(const ConverterEntry&) const = default;
};

}  // namespace morphello
