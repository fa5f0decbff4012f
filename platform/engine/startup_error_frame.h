#pragma once

#include <QString>
#include <QWidget>

namespace vellum {

// What the engine shows when the module's main ended with an error: the window still appears and can
// be closed.
class StartupErrorFrame : public QWidget {
public:
    explicit StartupErrorFrame(const QString& reason, QWidget* parent = nullptr);
};

}  // namespace vellum
