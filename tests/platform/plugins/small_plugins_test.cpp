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

EncodableValue call(const char* channel, std::string method, EncodableValue arguments = {}) {
    return await(client::MethodChannel(channel).invokeMethod(std::move(method), std::move(arguments)));
}

class SmallPlugins : public testing::Test {
protected:
    void SetUp() override {
        client::setAppHost(&host);
        registerAppServicesCorePlugin(&registrar);
        registerPermissionsPlugin(&registrar);
        registerFileDialogPlugin(&registrar);
    }
    void TearDown() override { client::setAppHost(nullptr); }

    MessengerAppHost host;
    FakeRegistrar registrar{host};
};

EncodableValue permission(const char* name) {
    return EncodableMap{{EncodableValue("permission"), EncodableValue(name)}};
}

// How a call on a plug-in's channel ends.
enum class Outcome { Answered, Refused, NotImplemented };

Outcome outcomeOf(const char* channel, const char* method, const EncodableValue& arguments) {
    try {
        call(channel, method, arguments);
        return Outcome::Answered;
    } catch (const client::MethodCallError&) {
        return Outcome::Refused;
    } catch (const client::MissingPluginError&) {
        return Outcome::NotImplemented;
    }
}

}  // namespace

// The application never calls the app-services core or the permissions plug-in: what they answer is a
// placeholder and is not held here. What is: once registered, each handles its methods on its own
// channel, refuses malformed arguments and leaves other methods unanswered.
TEST_F(SmallPlugins, theUncalledPluginsHandleTheirOwnMethodsOnTheirChannels) {
    struct Case {
        const char* channel;
        const char* method;
        EncodableValue arguments;
        Outcome outcome;
    };
    const Case cases[] = {
        {kAppServicesCoreChannel, "initializeCore", {}, Outcome::Answered},
        {kAppServicesCoreChannel, "initializeApp", EncodableMap{}, Outcome::Refused},
        {kAppServicesCoreChannel, "deleteApp", {}, Outcome::NotImplemented},
        {kPermissionsChannel, "checkPermission", permission("storage"), Outcome::Answered},
        {kPermissionsChannel, "requestPermission", permission("photos"), Outcome::Answered},
        {kPermissionsChannel, "checkPermission", EncodableValue(3), Outcome::Refused},
        {kPermissionsChannel, "requestPermission", EncodableMap{}, Outcome::Refused},
        {kPermissionsChannel, "revokePermission", permission("storage"), Outcome::NotImplemented},
        // The other plug-in's methods are not answered on this one's channel.
        {kPermissionsChannel, "initializeCore", {}, Outcome::NotImplemented},
        {kAppServicesCoreChannel, "checkPermission", permission("storage"), Outcome::NotImplemented},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.channel) + " " + c.method);
        EXPECT_EQ(outcomeOf(c.channel, c.method, c.arguments), c.outcome);
    }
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
