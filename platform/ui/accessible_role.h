#pragma once

#include <QAccessible>

class QWidget;

namespace ui {

// Puts this file's interfaces in place of Qt's own: the roles below, and scroll areas that survive
// a screen reader asking for a child that has just gone. Once the application object exists and
// before the first widget is shown; setAccessibleRole does it too. UI thread only.
void installAccessibleInterfaces();

// Gives a plain widget (a dialog's panel, a snack bar, a picture box) the role that assistive
// technology announces for it, in place of the generic one. Its name and description are the
// widget's accessibleName and accessibleDescription. For widgets that take a tap derive from
// QAbstractButton instead. UI thread only.
void setAccessibleRole(QWidget* widget, QAccessible::Role role);

// Tells assistive technology that `widget` has just appeared as an alert (a snack bar), so that it is
// read out without taking the focus.
void announceAlert(QWidget* widget);

}  // namespace ui
