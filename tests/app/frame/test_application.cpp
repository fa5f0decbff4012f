#include "test_application.h"

#include <gtest/gtest.h>

#include <QApplication>

#include "services/run_in_worker.h"
#include "state/navigator.h"
#include "ui/assets.h"

namespace {

// The application object is never destroyed, so the program's own clean-up never runs: work left in
// the workers (a result still decoding when a case ends) is waited for once the cases have run,
// before the statics it uses are destroyed.
class FinishBackgroundWork : public testing::Environment {
public:
    void TearDown() override { services::finishBackgroundWork(); }
};

}  // namespace

QApplication& testApplication() {
    static int argc = 1;
    static char name[] = "app_frame_tests";
    static char* argv[] = {name, nullptr};
    static QApplication* app = [] {
        auto* application = new QApplication(argc, argv);
        state::Navigator::setAnimationsEnabled(false);
        ui::setAssetsRoot(QStringLiteral(MORPH_SOURCE_DIR));
        ui::registerFonts(QStringLiteral(MORPH_SOURCE_DIR "/assets/fonts"));
        testing::AddGlobalTestEnvironment(new FinishBackgroundWork);
        return application;
    }();
    return *app;
}

void processEventsFor(int milliseconds) {
    QElapsedTimer timer;
    timer.start();
    // A few passes at least: events posted while one pass runs (a rebuild, then its layout) come in
    // the next, however slowly a loaded machine runs them.
    for (int pass = 0; pass < 10 || timer.elapsed() < milliseconds; ++pass) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        // deleteLater() waits for the event loop proper; run what it left.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}
