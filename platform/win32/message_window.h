#pragma once

#include <QWidget>

#include "win32/window_system.h"

namespace win32 {

// The widget behind a window made by CreateWindowExW: it turns its Qt events into messages to the
// window's procedure.
class MessageWindow : public QWidget {
public:
    explicit MessageWindow(QWidget* parent);

    // Connects the signals that only exist once the platform window does.
    void watchScreen();

protected:
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    WindowRecord* record() const;
};

}  // namespace win32
