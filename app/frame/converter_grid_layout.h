#pragma once

namespace morphello {

// How the catalogue grid lays out its cards for the width it has (logical pixels).
struct ConverterGridLayout {
    int columns;
    double spacing;      // between cards, in both directions
    double iconSize;     // side of the square that holds a card's icon
    double aspectRatio;  // card width : height
};

ConverterGridLayout converterGridLayout(double width);

}  // namespace morphello
