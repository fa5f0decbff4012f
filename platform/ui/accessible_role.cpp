#include "ui/accessible_role.h"

#include <QAccessibleWidget>
#include <QWidget>

namespace ui {

namespace {

constexpr char roleProperty[] = "morphAccessibleRole";

// Qt 6.4's own interface of a scroll area takes its n-th child from a list made anew on each call,
// without checking n: a client that asks for a child it counted before a scroll bar was hidden (a
// screen reader walking the tree while a page changes) makes it read past that list and take the
// program down. A scroll area gets the plain widget interface instead, whose children are the same
// child widgets (the viewport and the scroll bars' containers) and which checks the index.
bool isPlainScrollArea(const QString& className) {
    return className == QLatin1String("QScrollArea") || className == QLatin1String("QAbstractScrollArea");
}

// Asked for each class of a widget's hierarchy, most derived first, before Qt's own factory.
QAccessibleInterface* accessibleFor(const QString& className, QObject* object) {
    auto* widget = qobject_cast<QWidget*>(object);
    if (!widget) return nullptr;
    const QVariant role = widget->property(roleProperty);
    if (role.isValid()) return new QAccessibleWidget(widget, static_cast<QAccessible::Role>(role.toInt()));
    if (isPlainScrollArea(className)) return new QAccessibleWidget(widget, QAccessible::Client);
    return nullptr;
}

}  // namespace

void installAccessibleInterfaces() {
    static const bool installed = (QAccessible::installFactory(&accessibleFor), true);
    (void)installed;
}

void setAccessibleRole(QWidget* widget, QAccessible::Role role) {
    installAccessibleInterfaces();
    widget->setProperty(roleProperty, static_cast<int>(role));
}

void announceAlert(QWidget* widget) {
    QAccessibleEvent event(widget, QAccessible::Alert);
    QAccessible::updateAccessibility(&event);
}

}  // namespace ui
