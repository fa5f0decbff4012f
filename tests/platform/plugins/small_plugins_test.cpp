// The app-services core, permissions and file-dialog plug-ins: their channels and answers.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFileDialog>
#include <QTimer>

#include "engine/module/bindings.h"
#include "engine/module/method_channel.h"
#include "fake_registrar.h"
#include "plugins/app_services_core/app_services_core_plugin.h"
#include "plugins/file_dialog/file_dialog_plugin.h"
#include "plugins/permissions/permissions_plugin.h"

using namespace vellum;

namespace {

class SmallPlugins : public testing::Test {
protected:
    void SetUp() override {
        client::setAppHost(&host);
        registerAppServicesCorePlugin(&registrar);
        registerPermissionsPlugin(&registrar);
        registerFileDialogPlugin(&registrar);
    }
    void TearDown() override { client::setAppHost(nullptr); }

    static EncodableValue call(const char* channel, std::string method, EncodableValue arguments = {}) {
        return await(client::MethodChannel(channel).invokeMethod(std::move(method), std::move(arguments)));
    }

    MessengerAppHost host;
    FakeRegistrar registrar{host};
};

EncodableValue permission(const char* name) {
    return EncodableMap{{EncodableValue("permission"), EncodableValue(name)}};
}

}  // namespace

TEST_F(SmallPlugins, theAppServicesCoreAnswersItsInitialisation) {
    EXPECT_EQ(call(kAppServicesCoreChannel, "initializeCore"), EncodableValue(EncodableList{}));
    EXPECT_THROW(call(kAppServicesCoreChannel, "initializeApp", EncodableMap{}), client::MethodCallError);
    EXPECT_THROW(call(kAppServicesCoreChannel, "deleteApp"), client::MissingPluginError);
}

TEST_F(SmallPlugins, permissionsAreGranted) {
    EXPECT_EQ(call(kPermissionsChannel, "checkPermission", permission("storage")), EncodableValue("granted"));
    EXPECT_EQ(call(kPermissionsChannel, "requestPermission", permission("photos")),
              EncodableValue("granted"));
    EXPECT_THROW(call(kPermissionsChannel, "checkPermission", EncodableValue(3)), client::MethodCallError);
}

TEST_F(SmallPlugins, aCancelledOpenDialogGivesNoPaths) {
    // The person cancels the dialog as soon as it is open.
    QTimer cancel;
    QObject::connect(&cancel, &QTimer::timeout, [&] {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (auto* dialog = qobject_cast<QFileDialog*>(widget); dialog && dialog->isVisible()) {
                EXPECT_EQ(dialog->nameFilters(), QStringList{"Files (*.tiff *.tif)"});
                EXPECT_EQ(dialog->fileMode(), QFileDialog::ExistingFile);
                dialog->reject();
            }
        }
    });
    cancel.start(10);
    const EncodableValue arguments =
        EncodableMap{{EncodableValue("extensions"), EncodableValue(EncodableList{"tiff", "tif"})}};
    EXPECT_EQ(call(kFileDialogChannel, "openFile", arguments), EncodableValue(EncodableList{}));
    EXPECT_THROW(call(kFileDialogChannel, "openFile",
                      EncodableMap{{EncodableValue("extensions"), EncodableValue("tiff")}}),
                 client::MethodCallError);
}
