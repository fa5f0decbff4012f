#pragma once

#include <QRectF>
#include <QSizeF>

namespace ui {

// How a picture is fitted into its box. Contain: scaled to fit inside, proportions kept, centred.
enum class Fit { Contain };

// The rectangle that a picture of `natural` size takes inside `box` under `fit`.
QRectF fitRect(const QSizeF& natural, const QRectF& box, Fit fit = Fit::Contain);

}  // namespace ui
