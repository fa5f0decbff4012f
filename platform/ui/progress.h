#pragma once

#include <optional>

#include <QColor>
#include <QTimer>
#include <QWidget>

namespace ui {

// Linear and circular progress indicators. With a value (0..1) they are determinate; without one
// they animate an indeterminate sweep, whose timer runs only while visible.
class ProgressIndicator : public QWidget {
    Q_OBJECT
public:
    enum class Shape { Linear, Circular };

    explicit ProgressIndicator(Shape shape, std::optional<double> value = std::nullopt,
                               QWidget* parent = nullptr);

    void setValue(std::optional<double> value);
    std::optional<double> value() const { return m_value; }
    void setColors(const QColor& indicator, const QColor& track);
    void setStrokeWidth(qreal width);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    Shape m_shape;
    std::optional<double> m_value;
    QColor m_indicator;
    QColor m_track;
    qreal m_stroke = 4;
    QTimer m_timer;
    int m_phase = 0;
};

}  // namespace ui
