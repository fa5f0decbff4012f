#pragma once

#include <QColor>
#include <QString>

class QLabel;
class QWidget;

namespace morphello {

// Pieces shared by the About, FAQ and Support pages. UI thread only.

// The blue of the pages' icons and the light tints behind them.
inline constexpr QColor kInfoBlue{0x1E, 0x6F, 0xE8};
inline constexpr QColor kInfoLightBlue{0xE7, 0xF0, 0xFD};
inline constexpr QColor kInfoGrey{0x6B, 0x72, 0x80};
inline constexpr QColor kInfoBorder{0xE5, 0xE7, 0xEB};

// The page around `content`: a white title bar with `title` centred in the heading style and a back
// button at its left (tooltip `backTooltip`, none when empty) that closes the page by popping the
// nearest navigator; under it `content`, scrolling vertically, on white. The page's object name is
// `objectName`, its title label's "pageTitle", the back button's "back".
QWidget* buildInfoPage(const QString& objectName, const QString& title, const QString& backTooltip,
                       QWidget* content);

// An icon `iconSize` big in `iconColor` on a `side`-square of `background`, round or with rounded
// corners.
QWidget* iconBadge(const QString& icon, int side, int iconSize, const QColor& iconColor,
                   const QColor& background, bool round);

// A label in "Poppins" at `pixelSize` and `weight`, in `color`, wrapping when `wrap`.
QLabel* infoLabel(const QString& text, int pixelSize, int weight, const QColor& color, bool wrap = true);

}  // namespace morphello
