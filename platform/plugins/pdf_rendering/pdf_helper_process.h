#pragma once

#include <array>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <QObject>
#include <QString>

#include "engine/codec/method_codec.h"

class QProcess;
class QSocketNotifier;

// The time limit of a helper's call in flight: started when the call is sent, stopped when it is
// answered. The standard one is a single-shot timer of kPdfCallTimeLimitMs; tests give one that
// runs out when they say.
class CallTimer {
public:
    virtual ~CallTimer() = default;
    // `expired` is called from the event loop when the time is up, unless stop() or start() came
    // first. A start replaces the one before.
    virtual void start(std::function<void()> expired) = 0;
    virtual void stop() = 0;
    // For the message of a timeout.
    virtual int limitMs() const = 0;
};

std::unique_ptr<CallTimer> makeCallTimer(int limitMs);

// The plug-in's side of one helper program: starts it on the first call (or on `prestart`), sends
// it one call at a time (the rest wait in order), and gives each call the time of its CallTimer. A
// call that runs past its time, or during which the helper dies, ends with the error reply "timeout"
// or "helper-failed"; the helper is then killed and the next call starts a new one, which knows none
// of the documents the old one had open. UI thread only; every reply is delivered on it, never
// from inside `call` (but from inside `cancel`, for the call it stops).
class PdfHelperProcess : public QObject {
public:
    using Reply = std::function<void(vellum::MethodReply reply)>;

    PdfHelperProcess(QString program, std::unique_ptr<CallTimer> timer);
    ~PdfHelperProcess() override;

    // `owner` marks the call for `cancel`; null for calls nobody cancels.
    void call(vellum::MethodCall call, Reply reply, const void* owner = nullptr);
    // Starts the helper program now, if none is running, so that the first call does not wait for it.
    void prestart();
    // Drops the calls of `owner` that wait, unanswered; when the one in flight is the owner's, the
    // helper is killed at once (that call ends with "helper-failed") and a new one started, so that
    // no work of the owner goes on. The other calls carry on in the new helper.
    void cancel(const void* owner);

    // Whether a helper program is running (it may since have ended unseen).
    bool isRunning() const { return m_process != nullptr; }
    // Whether a call has been sent and is not answered yet.
    bool isWorking() const { return m_busy; }
    // Calls sent or waiting.
    size_t load() const { return m_queue.size(); }

private:
    struct Pending {
        vellum::MethodCall call;
        Reply reply;
        const void* owner;
    };

    void sendNext();
    void start();
    void readReplies();
    void helperGone(const std::string& code, const std::string& message);
    void finish(vellum::MethodReply reply);
    void stop();

    QString m_program;
    std::unique_ptr<CallTimer> m_timer;
    QProcess* m_process = nullptr;
    // The helper's standard output, read here rather than through the process object, whose buffer
    // would take every page in pieces and copy it once more.
    int m_replies = -1;
    QSocketNotifier* m_repliesReady = nullptr;
    std::deque<Pending> m_queue;
    bool m_busy = false;  // the front of m_queue has been sent
    struct IncomingFrame {
        std::array<uint8_t, 4> header;
        size_t headerFilled = 0;
        bool reading = false;  // its length is known
        bool attached = false;
        std::vector<uint8_t> data;
        size_t filled = 0;
    };
    IncomingFrame m_frame;
    std::optional<vellum::MethodReply> m_envelope;  // read, waiting for the page attached to it
};
