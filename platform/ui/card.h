#pragma once

#include <QColor>
#include <QWidget>

namespace ui {

// A card: a rounded, filled box with a thin border and optional soft shadow. It takes no tap: a card
// that does is a TapButton (ui/tap_button.h) with the card's fill, border and radius.
class Card : public QWidget {
    Q_OBJECT
public:
    explicit Card(QWidget* parent = nullptr);

    void setColor(const QColor& color);
    void setBorderColor(const QColor& color);
    void setRadius(qreal radius);
    void setShadow(bool shadow);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor m_color = Qt::white;
    QColor m_border = QColor(0, 0, 0, 20);
    qreal m_radius = 12;
    bool m_shadow = false;
};

}  // namespace ui
