/*
 * Picks the grid settings by width band: 5 columns from 900, 4 from 560, otherwise 3.
 */
#include "frame/converter_grid_layout.h"

namespace morphello {

ConverterGridLayout converterGridLayout(double width) {
    if (width >= 900) return {5, 12, 68, 1.45};
    if (width >= 560) return {4, 12, 68, 1.45};
    return {3, 8, 48, 1.05};
}

}  // namespace morphello
