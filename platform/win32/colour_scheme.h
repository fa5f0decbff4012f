#pragma once

#include <optional>

#include <QDBusVariant>
#include <QObject>

#include "win32/windows.h"

namespace win32 {

// The desktop's light/dark preference as "AppsUseLightTheme" would hold it: 0 dark, 1 light, nothing
// when the desktop states no preference or does not answer.
std::optional<DWORD> appsUseLightTheme();

// Receives the desktop portal's SettingChanged signal.
class ColourSchemeWatcher : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

public slots:
    void settingChanged(const QString& group, const QString& key, const QDBusVariant& value);
};

}  // namespace win32
