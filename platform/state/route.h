#pragma once

#include <functional>

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QString>

#include "state/widget_builder.h"

class QWidget;

namespace state {

class Navigator;

// One entry of a navigator's stack. The navigator owns its routes; a route that has left the stack
// is destroyed once its closing transition has ended (keep a QPointer to hold on to one).
// UI thread only.
class Route : public QObject {
    Q_OBJECT
public:
    ~Route() override;

    // The navigator whose stack holds this route, or nullptr before the push and after the pop.
    Navigator* navigator() const { return m_navigator; }
    // What `builder` made when the route was pushed (nullptr before).
    QWidget* content() const { return m_content; }
    // An optional name, for observers and diagnostics.
    const QString& name() const { return m_name; }
    void setName(const QString& name) { m_name = name; }
    bool isActive() const { return m_navigator != nullptr; }
    bool isCurrent() const;

    // An opaque route hides the routes under it once it is shown; a modal one (dialog, sheet)
    // leaves them visible under its barrier.
    virtual bool opaque() const = 0;

signals:
    // The route has left its navigator's stack, by a pop or because the navigator was destroyed.
    // Emitted once.
    void ended();

protected:
    explicit Route(WidgetBuilder builder);

    // Makes the widget that the navigator places over its whole area; `content` is the built page.
    // The default shows the content alone.
    virtual QWidget* makePresentation(QWidget* content);
    // Runs the opening (`opening` true) or closing transition of the presentation, then `done`.
    // Called only while the navigator's animations are enabled.
    virtual void animate(QWidget* presentation, bool opening, std::function<void()> done) = 0;

private:
    friend class Navigator;
    WidgetBuilder m_builder;
    QString m_name;
    Navigator* m_navigator = nullptr;
    QPointer<QWidget> m_content;
    QPointer<QWidget> m_presentation;
    QPointer<QWidget> m_focusBefore;  // of a modal route: where the focus goes back when it closes
    bool m_disabledUnderModal = false;
    bool m_ended = false;
};

// The standard page route: opaque, opened with a short slide from the right and fade, closed the
// same way backwards.
class PageRoute : public Route {
    Q_OBJECT
public:
    explicit PageRoute(WidgetBuilder builder, const QString& name = {});
    bool opaque() const override { return true; }

protected:
    void animate(QWidget* presentation, bool opening, std::function<void()> done) override;
};

// What a modal route looks like around its content.
struct ModalOptions {
    bool barrierDismissible = true;  // a tap on the barrier pops the route
    QColor barrierColor = QColor(0, 0, 0, 138);
};

// A modal route: its content over a barrier that covers only its navigator's area; a tap on the
// barrier pops it when the options allow.
class ModalRoute : public Route {
    Q_OBJECT
public:
    enum class Placement { Centre, Bottom };
    ModalRoute(WidgetBuilder builder, ModalOptions options, Placement placement);
    bool opaque() const override { return false; }

protected:
    QWidget* makePresentation(QWidget* content) override;

private:
    ModalOptions m_options;
    Placement m_placement;
};

// A dialog: content centred over the barrier.
class DialogRoute : public ModalRoute {
    Q_OBJECT
public:
    DialogRoute(WidgetBuilder builder, ModalOptions options = {});

protected:
    void animate(QWidget* presentation, bool opening, std::function<void()> done) override;
};

// A modal bottom sheet: content along the bottom edge of its navigator's area, over the barrier.
class BottomSheetRoute : public ModalRoute {
    Q_OBJECT
public:
    BottomSheetRoute(WidgetBuilder builder, ModalOptions options = {});

protected:
    void animate(QWidget* presentation, bool opening, std::function<void()> done) override;
};

}  // namespace state
