#pragma once

#include <functional>

#include <QColor>
#include <QWidget>

namespace state::detail {

// Gives the focus to the first Tab stop inside `content`, unless the focus is in it already.
void focusFirstTabStop(QWidget* content);

// The presentation of a modal route: fills its navigator, paints the barrier colour, places the
// content (centred, or along the bottom for a sheet) and reports taps on the barrier itself. Tab
// and Shift+Tab go round the content's Tab stops without leaving it.
class ModalBarrier : public QWidget {
public:
    enum class Placement { Centre, Bottom };

    ModalBarrier(QWidget* content, Placement placement, QColor color, std::function<void()> onBarrierTap);

    QWidget* content() const { return m_content; }
    QRect contentRect() const;
    void setBarrierOpacity(qreal opacity);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    bool focusNextPrevChild(bool next) override;

private:
    QWidget* m_content;
    Placement m_placement;
    QColor m_color;
    qreal m_opacity = 1.0;
    std::function<void()> m_onBarrierTap;
};

}  // namespace state::detail
