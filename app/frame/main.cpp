#include "frame/main.h"

#include <QCoreApplication>
#include <QSizeF>

#include "engine/module/bindings.h"
#include "frame/converter_app.h"
#include "services/key_value_store.h"
#include "services/run_in_worker.h"
#include "services/window_size.h"
#include "ui/accessible_role.h"
#include "ui/assets.h"

namespace morphello {

QCoro::Task<> main() {
    vellum::client::ensureInitialized();
    ui::setAssetsRoot(QString::fromStdString(vellum::client::appHost()->assetsPath()));
    ui::installAccessibleInterfaces();
    // A window closed during a conversion ends the program with the worker still decoding.
    qAddPostRoutine(&services::finishBackgroundWork);

    // Both calls go out now; their tasks are dropped, so their replies and failures go unnoticed.
    services::setWindowTitle(QStringLiteral("Morphello"));
    services::setWindowMinimumSize(QSizeF(900.0, 680.0));

    co_await services::initStore();

    vellum::client::runApp(ConverterApp().build());
}

}  // namespace morphello
