/*
 * Reads the desktop's light or dark preference from the freedesktop settings portal over the D-Bus
 * session bus, reports it as an AppsUseLightTheme value, and relays later changes to windows.
 * appsUseLightTheme first honours an environment override. Without one, it makes a blocking Read
 * call capped by the timeout, unwraps nested variants and maps the portal's number.
 * watchColourScheme subscribes an application-owned watcher to SettingChanged. Only a change of
 * the appearance colour-scheme key is broadcast, as WM_DWMCOLORIZATIONCOLORCHANGED.
 */
#include "win32/colour_scheme.h"

#include <cstdlib>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>

#include "win32/window_system.h"

namespace win32 {
namespace {

const QString portalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString portalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString settingsInterface = QStringLiteral("org.freedesktop.portal.Settings");
const QString appearanceGroup = QStringLiteral("org.freedesktop.appearance");
const QString colourSchemeKey = QStringLiteral("color-scheme");
// The portal answers at once when it runs; a bus that stalls must not hold up the window.
constexpr int portalTimeoutMs = 300;

// Any value other than 1 or 2, including the portal's 0, gives no value.
std::optional<DWORD> fromPortalValue(uint value) {
    switch (value) {
        case 1:  // prefer dark
            return 0;
        case 2:  // prefer light
            return 1;
        default:  // no preference
            return std::nullopt;
    }
}

// Each pass strips one QDBusVariant layer. A uint 2 wrapped twice comes out as a plain 2 after two
// passes.
QVariant unwrap(QVariant value) {
    // Read answers with a variant inside a variant.
    while (value.canConvert<QDBusVariant>() && value.userType() == qMetaTypeId<QDBusVariant>())
        value = value.value<QDBusVariant>().variant();
    return value;
}

}  // namespace

std::optional<DWORD> appsUseLightTheme() {
    // The variable, when set, is used instead of the bus. An empty value gives nothing, "0" gives
    // dark and "1" gives light. Text that is not a number parses to 0 through strtoul.
    if (const char* forced = std::getenv("MORPH_APPS_USE_LIGHT_THEME")) {
        if (!*forced) return std::nullopt;
        return DWORD(std::strtoul(forced, nullptr, 10));
    }
    // D-Bus in Qt needs the application object, so no call is tried before it exists.
    if (!QCoreApplication::instance()) return std::nullopt;
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) return std::nullopt;
    QDBusMessage call =
        QDBusMessage::createMethodCall(portalService, portalPath, settingsInterface, QStringLiteral("Read"));
    call << appearanceGroup << colourSchemeKey;
    // A timeout or an error comes back as an error message, which the type check on the next line
    // turns into no value.
    const QDBusMessage reply = bus.call(call, QDBus::Block, portalTimeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return std::nullopt;
    bool ok = false;
    const uint value = unwrap(reply.arguments().constFirst()).toUInt(&ok);
    return ok ? fromPortalValue(value) : std::nullopt;
}

void ColourSchemeWatcher::settingChanged(const QString& group, const QString& key, const QDBusVariant&) {
    if (group == appearanceGroup && key == colourSchemeKey) broadcast(WM_DWMCOLORIZATIONCOLORCHANGED, 0, 0);
}

void watchColourScheme() {
    static bool started = false;
    // The flag is set only once an application exists, so an earlier call can be retried. A later
    // bus failure is not retried.
    if (started || !QCoreApplication::instance()) return;
    started = true;
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) return;
    auto* watcher = new ColourSchemeWatcher(QCoreApplication::instance());
    // The empty service name accepts the signal from any sender on that path and interface. The
    // watcher is a child of the application and goes with it.
    bus.connect(QString(), portalPath, settingsInterface, QStringLiteral("SettingChanged"), watcher,
                SLOT(settingChanged(QString, QString, QDBusVariant)));
}

}  // namespace win32
