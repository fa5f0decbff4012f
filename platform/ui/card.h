#pragma once

#include <QColor>
#include <QWidget>

namespace ui {

// A card: a rounded, filled box with a thin border and optional soft shadow. When tappable, a
// press and release inside it emits `tapped` (no tint is shown) and the pointer is a hand; it then
// also takes keyboard focus, Enter, Return or Space taps it, and assistive technology sees a button
// (named by setAccessibleName) whose press action taps it.
class Card : public QWidget {
    Q_OBJECT
public:
    explicit Card(QWidget* parent = nullptr);

    void setColor(const QColor& color);
    void setBorderColor(const QColor& color);
    void setRadius(qreal radius);
    void setShadow(bool shadow);
    void setTappable(bool tappable);
    bool isTappable() const { return m_tappable; }
    // Emits `tapped` when the card is tappable.
    void tap();

signals:
    void tapped();

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QColor m_color = Qt::white;
    QColor m_border = QColor(0, 0, 0, 20);
    qreal m_radius = 12;
    bool m_shadow = false;
    bool m_tappable = false;
    bool m_pressed = false;
};

}  // namespace ui
