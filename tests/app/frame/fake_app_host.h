#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QWidget>

#include "engine/app_abi.h"
#include "engine/codec/method_codec.h"

// An engine as the module sees it, for tests: records what the module sends and hands over, answers
// every message on a later turn of the event loop (with the empty reply, no plug-in on any channel,
// unless `answer` says otherwise), and shows the root it is given.
class FakeAppHost : public vellum::AppHost {
public:
    struct Sent {
        std::string channel;
        std::optional<vellum::MethodCall> call;
    };

    ~FakeAppHost() override;

    void send(const std::string& channel, std::vector<uint8_t> message, Reply onReply) override;
    void setMessageHandler(const std::string& channel, MessageHandler handler) override;
    void runApp(QWidget* root) override;
    void scheduleFrame() override {}
    void reportStartupError(const std::string& message) override;
    std::string assetsPath() const override;
    std::vector<std::string> entrypointArguments() const override { return {}; }

    // What happened, in order: "send <method>" (or "send ?" for a non-call), "runApp", "error".
    std::vector<std::string> log;
    std::vector<Sent> sent;
    std::map<std::string, MessageHandler> handlers;
    std::unique_ptr<QWidget> root;
    std::optional<std::string> startupError;
    // Runs as each message goes out, before it is logged.
    std::function<void(const Sent&)> onSend;
    std::function<void()> onRunApp;
    // The reply to a message, when set: the bytes to answer with, or nothing for no reply at all.
    std::function<std::optional<std::vector<uint8_t>>(const Sent&)> answer;
};
