#include "plugins/pdf_rendering/pdf_helper_process.h"

#include <QProcess>

#include "plugins/pdf_rendering/helper_frames.h"

using vellum::MethodReply;

namespace {

MethodReply errorReply(std::string code, std::string message) {
    MethodReply reply;
    reply.kind = MethodReply::Kind::Error;
    reply.errorCode = std::move(code);
    reply.errorMessage = std::move(message);
    return reply;
}

}  // namespace

PdfHelperProcess::PdfHelperProcess(QString program, int timeLimitMs)
    : m_program(std::move(program)), m_timeLimitMs(timeLimitMs) {
    m_deadline.setSingleShot(true);
    connect(&m_deadline, &QTimer::timeout, this, [this] {
        helperGone("timeout",
                   "the PDF renderer did not answer within " + std::to_string(m_timeLimitMs / 1000.0) + " s");
    });
}

PdfHelperProcess::~PdfHelperProcess() {
    stop();
}

void PdfHelperProcess::call(vellum::MethodCall call, Reply reply) {
    m_queue.push_back({std::move(call), std::move(reply)});
    // Sent from the event loop, so that a reply never runs inside the caller's own call.
    QMetaObject::invokeMethod(this, &PdfHelperProcess::sendNext, Qt::QueuedConnection);
}

void PdfHelperProcess::sendNext() {
    if (m_busy || m_queue.empty()) return;
    if (!m_process) start();
    m_busy = true;
    const std::vector<uint8_t> request = pdf_helper::frame(vellum::encodeMethodCall(m_queue.front().call));
    m_process->write(reinterpret_cast<const char*>(request.data()), qint64(request.size()));
    m_deadline.start(m_timeLimitMs);
}

void PdfHelperProcess::start() {
    m_process = new QProcess(this);
    m_process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_received.clear();
    QProcess* process = m_process;
    connect(process, &QProcess::readyReadStandardOutput, this, &PdfHelperProcess::readReplies);
    connect(process, &QProcess::errorOccurred, this, [this, process](QProcess::ProcessError error) {
        if (process != m_process) return;
        if (error == QProcess::FailedToStart) {
            helperGone("helper-failed",
                       "the PDF renderer " + m_program.toStdString() + " could not be started");
        } else if (error == QProcess::Crashed || error == QProcess::WriteError) {
            helperGone("helper-failed", "the PDF renderer stopped while working on this document");
        }
    });
    connect(process, &QProcess::finished, this, [this, process] {
        if (process == m_process)
            helperGone("helper-failed", "the PDF renderer stopped while working on this document");
    });
    m_process->start(m_program, {}, QIODevice::ReadWrite | QIODevice::Unbuffered);
}

void PdfHelperProcess::readReplies() {
    const QByteArray bytes = m_process->readAllStandardOutput();
    m_received.insert(m_received.end(), bytes.begin(), bytes.end());
    try {
        std::optional<std::vector<uint8_t>> payload = pdf_helper::takeFrame(m_received);
        if (!payload) return;
        if (!m_busy) return helperGone("helper-failed", "the PDF renderer answered a call it was not given");
        MethodReply reply = vellum::decodeEnvelope(*payload);
        if (reply.kind == MethodReply::Kind::Malformed) {
            return helperGone("helper-failed", "the PDF renderer sent a reply that cannot be read");
        }
        finish(std::move(reply));
    } catch (const std::exception& error) {
        helperGone("helper-failed", error.what());
    }
}

void PdfHelperProcess::helperGone(const std::string& code, const std::string& message) {
    stop();
    if (m_busy) finish(errorReply(code, message));
}

void PdfHelperProcess::finish(MethodReply reply) {
    m_deadline.stop();
    Pending done = std::move(m_queue.front());
    m_queue.pop_front();
    m_busy = false;
    done.reply(std::move(reply));
    sendNext();
}

void PdfHelperProcess::stop() {
    m_deadline.stop();
    if (!m_process) return;
    QProcess* process = std::exchange(m_process, nullptr);
    process->disconnect(this);
    // Killed, not asked: a hung renderer does not read its input. The kill is immediate, so the
    // wait for it to be reaped is short.
    process->kill();
    process->waitForFinished(1000);
    delete process;
}
