#pragma once

#include <QWidget>

namespace morphello {

// Holds one child, horizontally centred, as wide as the box but never wider than `maxWidth`, and as
// tall as the box.
class MaxWidthBox : public QWidget {
    Q_OBJECT
public:
    MaxWidthBox(QWidget* child, int maxWidth, QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* m_child;
    int m_maxWidth;
};

}  // namespace morphello
