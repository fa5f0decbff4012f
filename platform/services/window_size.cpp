#include "services/window_size.h"

#include "contracts/window_sizing.h"
#include "engine/module/method_channel.h"

namespace services {

namespace {

const vellum::client::MethodChannel& channel() {
    static const vellum::client::MethodChannel windowSizing(kWindowSizingChannel);
    return windowSizing;
}

}  // namespace

QCoro::Task<> setWindowTitle(QString title) {
    // Arguments are made before the co_await: GCC 12 mishandles literals inside a co_await expression.
    std::string method = kSetWindowTitleMethod;
    co_await channel().invokeMethod(std::move(method), title.toStdString());
}

QCoro::Task<> setWindowMinimumSize(QSizeF size) {
    std::string method = kSetWindowMinimumSizeMethod;
    vellum::EncodableValue arguments = vellum::EncodableList{size.width(), size.height()};
    co_await channel().invokeMethod(std::move(method), std::move(arguments));
}

}  // namespace services
