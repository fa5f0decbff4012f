#pragma once

class QPainter;
class QPainterPath;
class QWidget;

namespace ui {

// Whether `widget` shows its focus ring now: it has the focus, and the focus last moved in its
// window by the keyboard (Tab, Shift+Tab, a shortcut, or to a dialog opened from the keyboard). A
// click moves the focus without a ring, as the platform's own controls do. UI thread only.
bool showsFocusRing(const QWidget* widget);

// Draws the focus ring along `outline`, the control's own shape inside its rectangle: a dark ring
// with a white line inside it, seen alike on white, grey and coloured fills.
void paintFocusRing(QPainter& painter, const QPainterPath& outline);

// Both at once: the ring along `outline` when `widget` shows it.
void paintFocusRingIfShown(QPainter& painter, const QWidget* widget, const QPainterPath& outline);

}  // namespace ui
