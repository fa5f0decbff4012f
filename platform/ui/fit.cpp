/*
 * fitRect scales by the smaller box-to-size ratio and centres the result: 200×100 in a 100×100 box
 * gives 100×50 at y + 25; empty input gives a zero rect at the box centre.
 */
#include "ui/fit.h"

#include <algorithm>

namespace ui {

QRectF fitRect(const QSizeF& natural, const QRectF& box, Fit) {
    if (natural.isEmpty() || box.isEmpty()) return QRectF(box.center(), QSizeF(0, 0));
    const double scale = std::min(box.width() / natural.width(), box.height() / natural.height());
    const QSizeF size = natural * scale;
    return QRectF(box.x() + (box.width() - size.width()) / 2, box.y() + (box.height() - size.height()) / 2,
                  size.width(), size.height());
}

}  // namespace ui
