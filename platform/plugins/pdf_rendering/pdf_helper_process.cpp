#include "plugins/pdf_rendering/pdf_helper_process.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>

#include <QProcess>
#include <QSocketNotifier>
#include <QTimer>

#include "contracts/pdf_rendering.h"
#include "imaging/codecs.h"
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

class SingleShotTimer : public CallTimer {
public:
    explicit SingleShotTimer(int limitMs) : m_limitMs(limitMs) {
        m_timer.setSingleShot(true);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { m_expired(); });
    }
    void start(std::function<void()> expired) override {
        m_expired = std::move(expired);
        m_timer.start(m_limitMs);
    }
    void stop() override { m_timer.stop(); }
    int limitMs() const override { return m_limitMs; }

private:
    int m_limitMs;
    QTimer m_timer;
    std::function<void()> m_expired;
};

}  // namespace

std::unique_ptr<CallTimer> makeCallTimer(int limitMs) {
    return std::make_unique<SingleShotTimer>(limitMs);
}

PdfHelperProcess::PdfHelperProcess(QString program, std::unique_ptr<CallTimer> timer)
    : m_program(std::move(program)), m_timer(std::move(timer)) {}

PdfHelperProcess::~PdfHelperProcess() {
    stop();
}

void PdfHelperProcess::call(vellum::MethodCall call, Reply reply, const void* owner) {
    m_queue.push_back({std::move(call), std::move(reply), owner});
    // Sent from the event loop, so that a reply never runs inside the caller's own call.
    QMetaObject::invokeMethod(this, &PdfHelperProcess::sendNext, Qt::QueuedConnection);
}

void PdfHelperProcess::prestart() {
    if (!m_process) start();
}

void PdfHelperProcess::cancel(const void* owner) {
    if (!owner) return;
    const auto waiting = m_busy ? std::next(m_queue.begin()) : m_queue.begin();
    m_queue.erase(
        std::remove_if(waiting, m_queue.end(), [owner](const Pending& p) { return p.owner == owner; }),
        m_queue.end());
    if (!m_busy || m_queue.front().owner != owner) return;
    // A render cannot be interrupted inside the rendering library: the process goes, and with it
    // whatever it was doing.
    helperGone(kHelperFailedError, "the PDF renderer was stopped");
    prestart();
}

void PdfHelperProcess::sendNext() {
    if (m_busy || m_queue.empty()) return;
    if (!m_process) start();
    m_busy = true;
    const std::vector<uint8_t> request = pdf_helper::frame(vellum::encodeMethodCall(m_queue.front().call));
    m_process->write(reinterpret_cast<const char*>(request.data()), qint64(request.size()));
    m_timer->start([this] {
        helperGone(kTimeoutError, "the PDF renderer did not answer within " +
                                      QString::number(m_timer->limitMs() / 1000.0).toStdString() + " s");
    });
}

void PdfHelperProcess::start() {
    m_process = new QProcess(this);
    m_process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_frame = {};
    m_envelope.reset();
    QProcess* process = m_process;
    connect(process, &QProcess::errorOccurred, this, [this, process](QProcess::ProcessError error) {
        if (process != m_process) return;
        if (error == QProcess::FailedToStart) {
            helperGone(kHelperFailedError,
                       "the PDF renderer " + m_program.toStdString() + " could not be started");
        } else if (error == QProcess::Crashed || error == QProcess::WriteError) {
            helperGone(kHelperFailedError, "the PDF renderer stopped while working on this document");
        }
    });
    connect(process, &QProcess::finished, this, [this, process] {
        if (process == m_process)
            helperGone(kHelperFailedError, "the PDF renderer stopped while working on this document");
    });
    int replies[2];
    if (pipe2(replies, O_CLOEXEC) != 0) {
        return helperGone(kHelperFailedError, "the PDF renderer " + m_program.toStdString() +
                                                  " could not be started: no pipe for its answers");
    }
    fcntl(replies[0], F_SETFL, O_NONBLOCK);
    m_process->setStandardOutputFile(QProcess::nullDevice());
    const int helperEnd = replies[1];
    m_process->setChildProcessModifier([helperEnd] { ::dup2(helperEnd, STDOUT_FILENO); });
    m_replies = replies[0];
    m_repliesReady = new QSocketNotifier(m_replies, QSocketNotifier::Read, this);
    connect(m_repliesReady, &QSocketNotifier::activated, this, &PdfHelperProcess::readReplies);
    m_process->start(m_program, {}, QIODevice::ReadWrite | QIODevice::Unbuffered);
    ::close(helperEnd);  // the helper has its own copy: the pipe ends when the helper does
}

// Each frame is read straight from the pipe into a buffer of its own length: a rendered page can be
// tens of megabytes, which a buffer that grows as the bytes come would copy again and keep. A page
// attached to its envelope becomes the reply's result as it was read.
void PdfHelperProcess::readReplies() {
    try {
        while (m_process) {
            IncomingFrame& frame = m_frame;
            uint8_t* into =
                frame.reading ? frame.data.data() + frame.filled : frame.header.data() + frame.headerFilled;
            const size_t wanted =
                frame.reading ? frame.data.size() - frame.filled : frame.header.size() - frame.headerFilled;
            if (wanted > 0) {
                const ssize_t got = ::read(m_replies, into, wanted);
                if (got < 0 && errno == EINTR) continue;
                if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
                if (got < 0)
                    return helperGone(kHelperFailedError, "the PDF renderer's answer cannot be read");
                if (got == 0) {
                    return helperGone(kHelperFailedError,
                                      "the PDF renderer stopped while working on this document");
                }
                (frame.reading ? frame.filled : frame.headerFilled) += size_t(got);
                if (size_t(got) < wanted) continue;
            }
            if (!frame.reading) {
                const pdf_helper::FrameHeader header = pdf_helper::readFrameHeader(frame.header);
                // Room for the reply envelope's header in front of a page, which then takes the page's
                // place in this buffer without a copy; a large page is mapped at once, as huge pages.
                frame.data = imaging::bytesToFill(header.length + vellum::kByteListEnvelopeRoom);
                frame.data.resize(header.length);
                frame.attached = header.attached;
                frame.filled = 0;
                frame.headerFilled = 0;
                frame.reading = true;
                continue;
            }
            frame.reading = false;
            std::vector<uint8_t> payload = std::move(frame.data);
            if (!m_busy)
                return helperGone(kHelperFailedError, "the PDF renderer answered a call it was not given");
            if (m_envelope) {
                MethodReply reply = std::move(*std::exchange(m_envelope, std::nullopt));
                reply.result = vellum::EncodableValue(std::move(payload));
                finish(std::move(reply));
                continue;
            }
            MethodReply decoded = vellum::decodeEnvelope(payload);
            if (decoded.kind == MethodReply::Kind::Malformed ||
                (frame.attached && decoded.kind != MethodReply::Kind::Success))
                return helperGone(kHelperFailedError, "the PDF renderer sent a reply that cannot be read");
            if (frame.attached) {
                m_envelope = std::move(decoded);
            } else {
                finish(std::move(decoded));
            }
        }
    } catch (const std::exception& error) {
        helperGone(kHelperFailedError, error.what());
    }
}

void PdfHelperProcess::helperGone(const std::string& code, const std::string& message) {
    stop();
    if (m_busy) finish(errorReply(code, message));
}

void PdfHelperProcess::finish(MethodReply reply) {
    m_timer->stop();
    Pending done = std::move(m_queue.front());
    m_queue.pop_front();
    m_busy = false;
    done.reply(std::move(reply));
    sendNext();
}

void PdfHelperProcess::stop() {
    m_timer->stop();
    if (m_repliesReady) {
        // Deleted later: this may run inside the notifier's own signal.
        m_repliesReady->setEnabled(false);
        std::exchange(m_repliesReady, nullptr)->deleteLater();
        ::close(std::exchange(m_replies, -1));
    }
    if (!m_process) return;
    QProcess* process = std::exchange(m_process, nullptr);
    process->disconnect(this);
    // Killed, not asked: a hung renderer does not read its input. The kill is immediate, so the
    // wait for it to be reaped is short.
    process->kill();
    process->waitForFinished(1000);
    // Not deleted here: this runs inside the process object's own signals (a crash, an end, a
    // reply that cannot be read), and it goes on using itself when they return.
    process->deleteLater();
}
