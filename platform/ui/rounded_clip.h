#pragma once

#include <QGraphicsEffect>

namespace ui {

// Clips what a widget and its children paint to its rectangle with curved corners of `radius`
// logical pixels, with smooth edges. The widget is drawn into an offscreen picture first and that
// picture through the clip, so children are clipped as well. UI thread only.
class RoundedClip : public QGraphicsEffect {
    Q_OBJECT
public:
    explicit RoundedClip(qreal radius, QObject* parent = nullptr);

protected:
    void draw(QPainter* painter) override;

private:
    qreal m_radius;
};

}  // namespace ui
