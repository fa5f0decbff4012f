/*
 * Shrinks the font of one line of text until it fits the widget's width, then elides what still
 * overflows. fittedFont is recomputed at the current width by shownText and paintEvent; sizeHint
 * measures the unshrunk font, and the Ignored horizontal policy with zero minimum width lets
 * layouts squeeze it.
 */
#include "ui/fitted_text.h"

#include <algorithm>

#include <QFontMetricsF>
#include <QPainter>

namespace ui {

FittedText::FittedText(const QString& text, const QFont& font, const QColor& color, Qt::Alignment alignment,
                       QWidget* parent)
    : QWidget(parent), m_text(text), m_font(font), m_color(color), m_alignment(alignment) {
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    setFont(font);
}

void FittedText::setMinimumPixelSize(int pixelSize) {
    m_minimumPixelSize = std::max(1, pixelSize);
    update();
}

QFont FittedText::fittedFont() const {
    QFont font = m_font;
    // A font sized in points has no pixel size, so its line height in pixels becomes the starting
    // size.
    const int full = m_font.pixelSize() > 0 ? m_font.pixelSize() : QFontMetricsF(m_font).height();
    // E.g. full 20 and minimum 8 tries 20 down to 8; if full is below the minimum, only full is
    // tried.
    for (int size = full; size >= std::min(full, m_minimumPixelSize); --size) {
        font.setPixelSize(size);
        if (QFontMetricsF(font).horizontalAdvance(m_text) <= width()) return font;
    }
    // When nothing fits, the smallest size is kept and shownText elides the text.
    font.setPixelSize(std::min(full, m_minimumPixelSize));
    return font;
}

QString FittedText::shownText() const {
    return QFontMetricsF(fittedFont()).elidedText(m_text, Qt::ElideRight, width());
}

QSize FittedText::sizeHint() const {
    const QFontMetricsF metrics(m_font);
    return QSize(static_cast<int>(std::ceil(metrics.horizontalAdvance(m_text))),
                 static_cast<int>(std::ceil(metrics.height())));
}

QSize FittedText::minimumSizeHint() const {
    return QSize(0, sizeHint().height());
}

void FittedText::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setFont(fittedFont());
    painter.setPen(m_color);
    painter.drawText(rect(), static_cast<int>(m_alignment) | Qt::TextSingleLine, shownText());
}

}  // namespace ui
