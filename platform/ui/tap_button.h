#pragma once

#include <QAbstractButton>
#include <QColor>

namespace ui {

// A button whose face is made of ordinary child widgets (icons, labels) placed by a layout set on it.
// It is a real button for the accessibility bridge (role and name: set the accessible name from the
// visible label), takes the focus with Tab and is pressed with Space, Enter or Return. It paints a
// rounded fill (none by default) and, when the keyboard brought the focus to it, a focus ring
// (ui/focus_ring.h); no hover or press tint. The children take no mouse events of their own, so a press
// anywhere on it is its own.
class TapButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit TapButton(QWidget* parent = nullptr);

    void setFill(const QColor& color);
    void setBorderColor(const QColor& color);
    void setRadius(qreal radius);
    QColor fill() const { return m_fill; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void childEvent(QChildEvent* event) override;

private:
    QColor m_fill = Qt::transparent;
    QColor m_border = Qt::transparent;
    qreal m_radius = 0;
};

// Makes Enter and Return press `button` as Space does (QAbstractButton reacts to Space only).
bool pressOnEnter(QAbstractButton* button, QKeyEvent* event);

}  // namespace ui
