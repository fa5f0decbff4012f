#pragma once

#include <deque>
#include <functional>

#include <QObject>
#include <QString>
#include <QTimer>

#include "engine/codec/method_codec.h"

class QProcess;

// The plug-in's side of the helper program: starts it on the first call, sends it one call at a
// time (the rest wait in order), and gives each call kPdfCallTimeLimitMs. A call that runs past its
// time, or during which the helper dies, ends with the error reply "timeout" or "helper-failed";
// the helper is then killed and the next call starts a new one, which knows none of the documents
// the old one had open. UI thread only; every reply is delivered on it, never from inside `call`.
class PdfHelperProcess : public QObject {
public:
    using Reply = std::function<void(vellum::MethodReply reply)>;

    PdfHelperProcess(QString program, int timeLimitMs);
    ~PdfHelperProcess() override;

    void call(vellum::MethodCall call, Reply reply);

private:
    struct Pending {
        vellum::MethodCall call;
        Reply reply;
    };

    void sendNext();
    void start();
    void readReplies();
    void helperGone(const std::string& code, const std::string& message);
    void finish(vellum::MethodReply reply);
    void stop();

    QString m_program;
    int m_timeLimitMs;
    QProcess* m_process = nullptr;
    std::deque<Pending> m_queue;
    bool m_busy = false;  // the front of m_queue has been sent
    std::vector<uint8_t> m_received;
    QTimer m_deadline;
};
