#include "test_application.h"

#include <QApplication>

#include "state/navigator.h"
#include "ui/assets.h"

QApplication& testApplication()
{
    static int argc = 1;
    static char name[] = "app_frame_tests";
    static char* argv[] = {name, nullptr};
    static QApplication* app = [] {
        auto* application = new QApplication(argc, argv);
        state::Navigator::setAnimationsEnabled(false);
        ui::setAssetsRoot(QStringLiteral(MORPH_SOURCE_DIR));
        ui::registerFonts(QStringLiteral(MORPH_SOURCE_DIR "/assets/fonts"));
        return application;
    }();
    return *app;
}

void processEventsFor(int milliseconds)
{
    QElapsedTimer timer;
    timer.start();
    do {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        // deleteLater() waits for the event loop proper; run what it left.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    } while (timer.elapsed() < milliseconds);
}
