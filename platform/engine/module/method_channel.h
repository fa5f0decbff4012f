#pragma once

#include <string>

#include <QCoro/QCoroTask>

#include "engine/codec/method_codec.h"
#include "engine/module/channel_error.h"

namespace vellum::client {

// A method channel on the module side, over the standard method codec. Calls start on the UI thread
// and resume there when the reply arrives.
class MethodChannel {
public:
    explicit MethodChannel(std::string name);

    const std::string& name() const { return m_name; }

    // Sends the call at once (before the first suspension). The task ends with the success value;
    // it throws MethodCallError for an error reply and MissingPluginError for the empty reply (or a
    // reply that does not decode). A caller that does not wait may drop the task: the call still
    // goes out and its reply is ignored.
    QCoro::Task<EncodableValue> invokeMethod(std::string method, EncodableValue arguments = {}) const;

private:
    std::string m_name;
};

}  // namespace vellum::client
