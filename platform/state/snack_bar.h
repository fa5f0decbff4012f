#pragma once

#include <chrono>
#include <deque>

#include <QColor>
#include <QEasingCurve>
#include <QObject>
#include <QPointer>
#include <QString>

#include "state/widget_builder.h"

class QTimer;
class QVariantAnimation;
class QWidget;

namespace state {

// What one snack bar shows and how it comes and goes. Three forms: `text` alone (the plain form),
// `title` above `message` (the titled form), or `content` (a widget of the caller's own).
struct SnackBar {
    enum class Position { Bottom, Top };

    QString text;
    QString title;
    QString message;
    WidgetBuilder content;

    std::chrono::milliseconds duration{4000};  // time fully shown
    Position position = Position::Bottom;
    bool floating = false;                         // detached from the window's edges
    std::chrono::milliseconds slideDuration{250};  // in and out
    QEasingCurve slideCurve = QEasingCurve::OutCubic;
    bool swipeToDismiss = false;  // towards the edge it came from

    QColor background = QColor(0x32, 0x32, 0x32);
    QColor foreground = Qt::white;
    QColor border = Qt::transparent;
    int radius = 4;
    bool shadow = false;
};

// Shows the snack bars of one window, one at a time, across the window's width (less margins when
// floating), over everything else in it. A new snack bar closes the shown one and waits behind it:
// the shown one slides out, then the waiting ones come in turn, in the order they were asked for,
// each for its own duration; none is dropped. UI thread only.
class SnackBarHost : public QObject {
    Q_OBJECT
public:
    // Serves `window` (a top-level widget, usually the application shell) and is owned by it.
    explicit SnackBarHost(QWidget* window);
    ~SnackBarHost() override;

    // The host of the window that holds `widget`, or nullptr.
    static SnackBarHost* of(const QWidget* widget);

    void show(SnackBar bar);
    // Starts closing the shown snack bar (does not wait for it).
    void closeCurrent();
    bool isShowing() const;
    // The widget of the snack bar on screen (also while it slides), or nullptr.
    QWidget* currentBar() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    class Bar;
    void showNext();
    void place();

    QWidget* m_window;
    QPointer<Bar> m_current;
    std::deque<SnackBar> m_waiting;
};

// Shows `bar` through the host of `context`'s window; without one it writes a line on standard error.
void showSnackBar(const QWidget* context, SnackBar bar);

}  // namespace state
