// Runs on a private session bus (dbus-run-session) with a stand-in desktop portal.
#include <windows.h>

#include <cstdlib>
#include <vector>

#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QObject>
#include <QTest>

#include "test_application.h"

namespace {

// These are the name and object path under which the fake is registered, so calls addressed to the
// desktop portal reach m_portal.
const QString portalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString portalPath = QStringLiteral("/org/freedesktop/portal/desktop");

// Answers Read as the portal does: the value in a variant inside a variant.
class FakePortal : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Settings")
public:
    // This is the value Read returns for the appearance color-scheme key. The tests set it before
    // each query.
    uint colourScheme = 0;

public slots:
    // Any other group or key gets an empty string, in the same double-variant wrapping.
    QDBusVariant Read(const QString& group, const QString& key) {
        if (group != QLatin1String("org.freedesktop.appearance") || key != QLatin1String("color-scheme"))
            return QDBusVariant(QVariant::fromValue(QDBusVariant(QString())));
        return QDBusVariant(QVariant::fromValue(QDBusVariant(colourScheme)));
    }
};

// Each case pairs one portal value with what reading AppsUseLightTheme must give: the status code
// and, when the read succeeds, the DWORD.
struct PortalCase {
    const char* name;
    uint colourScheme;
    LSTATUS status;
    DWORD value;
};

// Reads the DWORD through the registry API. Setting size first tells RegGetValueW the length of
// the buffer.
LSTATUS readAppsUseLightTheme(DWORD& value) {
    DWORD size = sizeof(value);
    return RegGetValueW(HKEY_CURRENT_USER,
                        L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize",
                        L"AppsUseLightTheme", RRF_RT_REG_DWORD, nullptr, &value, &size);
}

class DesktopPortal : public testing::Test {
protected:
    static void SetUpTestSuite() {
        // Removes the variable from the environment before the application is set up for the
        // suite.
        unsetenv("MORPH_APPS_USE_LIGHT_THEME");
        ensureApplication();
    }
    void SetUp() override {
        QDBusConnection bus = QDBusConnection::sessionBus();
        ASSERT_TRUE(bus.isConnected()) << "needs a session bus";
        // ExportAllSlots makes Read callable over the bus. The object is registered before the
        // service name is taken.
        ASSERT_TRUE(bus.registerObject(portalPath, &m_portal, QDBusConnection::ExportAllSlots));
        ASSERT_TRUE(bus.registerService(portalService));
    }
    void TearDown() override {
        // Releasing the name and the object after each test lets the next SetUp register them
        // again without a clash.
        QDBusConnection::sessionBus().unregisterService(portalService);
        QDBusConnection::sessionBus().unregisterObject(portalPath);
    }

    FakePortal m_portal;
};

TEST_F(DesktopPortal, ColourSchemeBecomesAppsUseLightTheme) {
    // Portal values 1 and 2 map to AppsUseLightTheme 0 and 1. The value 0 leaves the entry absent,
    // which RegGetValueW reports as ERROR_FILE_NOT_FOUND.
    const PortalCase cases[] = {
        {"preferDark", 1, ERROR_SUCCESS, 0},
        {"preferLight", 2, ERROR_SUCCESS, 1},
        {"noPreference", 0, ERROR_FILE_NOT_FOUND, 0},
    };
    for (const PortalCase& c : cases) {
        m_portal.colourScheme = c.colourScheme;
        // 99 is a marker value that a successful read must overwrite.
        DWORD value = 99;
        EXPECT_EQ(readAppsUseLightTheme(value), c.status) << c.name;
        if (c.status == ERROR_SUCCESS) {
            EXPECT_EQ(value, c.value) << c.name;
        }
    }
}

TEST_F(DesktopPortal, NoPortalMeansTheValueIsMissing) {
    // Unregistering the service name leaves no portal to answer, so the value reads as missing.
    QDBusConnection::sessionBus().unregisterService(portalService);
    DWORD value = 99;
    EXPECT_EQ(readAppsUseLightTheme(value), ERROR_FILE_NOT_FOUND);
}

// Holds the messages seen by the test window, filled in by recordingProc.
std::vector<UINT> received;

LRESULT CALLBACK recordingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // Every message is recorded and then handed to DefWindowProcW, so the window still gets
    // default handling.
    received.push_back(message);
    return DefWindowProcW(window, message, wParam, lParam);
}

TEST_F(DesktopPortal, SchemeChangeReachesTheWindows) {
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = recordingProc;
    windowClass.lpszClassName = L"MORPH_PORTAL_TEST";
    ASSERT_NE(RegisterClassW(&windowClass), 0);
    HWND window = CreateWindowExW(0, L"MORPH_PORTAL_TEST", L"", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr,
                                  nullptr, nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    received.clear();
    // The signal carries the group, the key and the new value, with the value wrapped in a
    // variant. The value 1 is the one the first test maps to AppsUseLightTheme 0.
    QDBusMessage signal = QDBusMessage::createSignal(
        portalPath, QStringLiteral("org.freedesktop.portal.Settings"), QStringLiteral("SettingChanged"));
    signal << QStringLiteral("org.freedesktop.appearance") << QStringLiteral("color-scheme")
           << QVariant::fromValue(QDBusVariant(uint(1)));
    ASSERT_TRUE(QDBusConnection::sessionBus().send(signal));
    // Waits up to five seconds for WM_DWMCOLORIZATIONCOLORCHANGED to appear among the recorded
    // messages.
    EXPECT_TRUE(QTest::qWaitFor(
        [] {
            return std::find(received.begin(), received.end(), UINT(WM_DWMCOLORIZATIONCOLORCHANGED)) !=
                   received.end();
        },
        5000));
    // The window is destroyed before its class is unregistered.
    DestroyWindow(window);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    UnregisterClassW(L"MORPH_PORTAL_TEST", nullptr);
}

}  // namespace

#include "colour_scheme_test.moc"
