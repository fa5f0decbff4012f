#pragma once

#include <QObject>
#include <QPointer>

class QWidget;

namespace morphello {

// Keeps `box` at `share` of its window's height: set when the box is shown (a page body is built
// before it is in its window) and again whenever the window changes size. Owned by the box.
class WindowHeightShare : public QObject {
public:
    WindowHeightShare(QWidget* box, double share);

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void follow();

    QWidget* m_box;
    double m_share;
    QPointer<QWidget> m_window;
};

}  // namespace morphello
