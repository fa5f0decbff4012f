/*
 * Holds the one QApplication shared by the page tests and pumps its event loop. testApplication
 * builds it on its first call; processEventsFor drains pending events and deletions.
 */
#include "page_test_application.h"

#include <QApplication>

#include "state/navigator.h"
#include "ui/assets.h"

QApplication& testApplication() {
    // argc and argv are static because QApplication keeps references to them for its whole
    // lifetime.
    static int argc = 1;
    static char name[] = "pdf_converter_page_test";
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

void processEventsFor(int milliseconds) {
    QElapsedTimer timer;
    timer.start();
    // At least ten passes run even for 0 ms. DeferredDelete events are sent on each pass so that
    // objects scheduled with deleteLater are destroyed while waiting.
    for (int pass = 0; pass < 10 || timer.elapsed() < milliseconds; ++pass) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}
