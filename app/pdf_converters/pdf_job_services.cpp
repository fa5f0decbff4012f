#include "pdf_converters/pdf_job_services.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

#include <QApplication>
#include <QCoro/QCoroFuture>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QWidget>
#include <QtConcurrent/QtConcurrentRun>

#include "services/open_file_dialog.h"
#include "state/snack_bar.h"

using imaging::Bytes;

namespace {

// Files larger than this are not taken from the dialog.
constexpr qint64 kPickLimitBytes = 52428800;

// Runs `job` in a worker and gives back its result, or rethrows its exception, at the co_await.
// (QFuture would turn an exception that is not a QException into one without a message.)
template <class Job>
QCoro::Task<std::invoke_result_t<Job>> inWorker(Job job) {
    using Result = std::invoke_result_t<Job>;
    auto outcome = std::make_shared<std::pair<std::optional<Result>, std::exception_ptr>>();
    // The future is made outside the co_await: GCC 12 mishandles a capturing lambda inside one.
    const QFuture<void> done = QtConcurrent::run([outcome, job = std::move(job)]() mutable {
        try {
            outcome->first.emplace(job());
        } catch (...) {
            outcome->second = std::current_exception();
        }
    });
    co_await done;
    if (outcome->second) std::rethrow_exception(outcome->second);
    co_return std::move(*outcome->first);
}

std::unique_ptr<PdfJobServices>& installed() {
    static std::unique_ptr<PdfJobServices> services;
    return services;
}

[[noreturn]] void failOn(const QString& path, const char* what) {
    throw std::runtime_error(std::string(what) + " " + path.toStdString() + ": " + std::strerror(errno));
}

void writeAll(int fd, const Bytes& bytes, const QString& path) {
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t put = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) failOn(path, "cannot write");
        done += size_t(put);
    }
}

bool writeOwnFileNow(const QString& path, const Bytes& bytes, bool flush) {
    const QByteArray name = QFile::encodeName(path);
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) failOn(path, "cannot open");
    try {
        writeAll(fd, bytes, path);
        if (flush && fsync(fd) != 0) failOn(path, "cannot flush");
    } catch (...) {
        ::close(fd);
        throw;
    }
    if (::close(fd) != 0) failOn(path, "cannot close");
    return true;
}

// "name.zip", then "name (2).zip", "name (3).zip", ...
QString numberedName(const QString& target, int number) {
    if (number == 1) return target;
    const QFileInfo info(target);
    return info.path() + "/" + info.completeBaseName() + " (" + QString::number(number) + ")." +
           info.suffix();
}

// Writes through `fill` into a temporary file beside `target`, flushes it and moves it to `target`
// or the next free numbered name without ever replacing a file.
template <class Fill>
QString saveNew(const QString& target, Fill fill) {
    const QByteArray folder = QFile::encodeName(QFileInfo(target).path());
    QByteArray temporary = folder + "/.morph-XXXXXX";
    const int fd = mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0) failOn(target, "cannot create a file beside");
    fchmod(
        fd, 0644 & ~[] {
            mode_t m = umask(0);
            umask(m);
            return m;
        }());
    try {
        fill(fd);
        if (fsync(fd) != 0) failOn(target, "cannot flush");
        if (::close(fd) != 0) failOn(target, "cannot close");
    } catch (...) {
        ::close(fd);
        unlink(temporary.constData());
        throw;
    }
    for (int number = 1;; ++number) {
        const QString name = numberedName(target, number);
        const QByteArray encoded = QFile::encodeName(name);
        if (syscall(SYS_renameat2, AT_FDCWD, temporary.constData(), AT_FDCWD, encoded.constData(),
                    RENAME_NOREPLACE) == 0) {
            return name;
        }
        if (errno != EEXIST) {
            const int error = errno;
            unlink(temporary.constData());
            errno = error;
            failOn(name, "cannot save");
        }
    }
}

QString streamZipNow(const QString& target, const QStringList& files, int level) {
    return saveNew(target, [&](int fd) {
        archive::StreamingZip zip(fd, level);
        for (const QString& file : files) {
            if (QFileInfo::exists(file)) zip.addFile(QFile::encodeName(file).toStdString());
        }
        zip.finish();
    });
}

std::optional<Bytes> readFileNow(const QString& path) {
    QFile file(path);
    if (!file.exists()) return std::nullopt;
    if (!file.open(QIODevice::ReadOnly)) throw std::runtime_error("cannot read " + path.toStdString());
    const QByteArray bytes = file.readAll();
    return Bytes(bytes.begin(), bytes.end());
}

}  // namespace

services::PdfRasterizer& PdfJobServices::rasterizer() const {
    return services::PdfRasterizer::instance();
}

QCoro::Task<std::optional<QString>> PdfJobServices::pickPdfFile() const {
    const services::OpenFileDialog* dialog = services::OpenFileDialog::instance();
    if (!dialog) co_return std::nullopt;
    services::DialogOptions options{QStringList{"pdf"}, false};
    const auto files = co_await dialog->pick(std::move(options));
    if (!files || files->empty() || files->front().size > kPickLimitBytes) co_return std::nullopt;
    co_return files->front().path;
}

std::optional<QString> PdfJobServices::folder(services::KnownFolder folder) const {
    return services::knownFolderPath(folder);
}

int64_t PdfJobServices::nowMicroseconds() const {
    return QDateTime::currentMSecsSinceEpoch() * 1000;
}

void PdfJobServices::showError(QString message) const {
    QWidget* window = QApplication::activeWindow();
    if (!window && !QApplication::topLevelWidgets().isEmpty())
        window = QApplication::topLevelWidgets().front();
    if (auto* host = window ? state::SnackBarHost::of(window) : nullptr) {
        state::SnackBar bar;
        bar.title = QStringLiteral("Error");
        bar.message = message;
        host->show(std::move(bar));
    }
}

void PdfJobServices::console(QString line) const {
    fprintf(stdout, "%s\n", line.toLocal8Bit().constData());
    fflush(stdout);
}

QCoro::Task<std::optional<Bytes>> PdfJobServices::runPageWorker(PageWorker worker, Bytes page) const {
    auto job = [worker, page = std::move(page)]() mutable { return worker(std::move(page)); };
    co_return co_await inWorker(std::move(job));
}

QCoro::Task<> PdfJobServices::writeOwnFile(QString path, Bytes bytes, bool flush) const {
    auto job = [path, bytes = std::move(bytes), flush] { return writeOwnFileNow(path, bytes, flush); };
    co_await inWorker(std::move(job));
}

QCoro::Task<std::optional<Bytes>> PdfJobServices::readFile(QString path) const {
    auto job = [path] { return readFileNow(path); };
    co_return co_await inWorker(std::move(job));
}

bool PdfJobServices::exists(QString path) const {
    return QFileInfo::exists(path);
}

QCoro::Task<> PdfJobServices::createFolders(QString path) const {
    if (!QDir().mkpath(path)) throw std::runtime_error("cannot create the folder " + path.toStdString());
    co_return;
}

QCoro::Task<QString> PdfJobServices::saveNewFile(QString target, Bytes bytes) const {
    auto job = [target, bytes = std::move(bytes)] {
        return saveNew(target, [&](int fd) { writeAll(fd, bytes, target); });
    };
    co_return co_await inWorker(std::move(job));
}

QCoro::Task<Bytes> PdfJobServices::encodeZip(archive::MemoryZip entries, int level) const {
    auto job = [entries = std::move(entries), level] { return entries.encode(level, std::time(nullptr)); };
    co_return co_await inWorker(std::move(job));
}

QCoro::Task<QString> PdfJobServices::streamZip(QString target, QStringList files, int level) const {
    auto job = [target, files, level] { return streamZipNow(target, files, level); };
    co_return co_await inWorker(std::move(job));
}

const PdfJobServices& PdfJobServices::instance() {
    static const PdfJobServices standard;
    return installed() ? *installed() : standard;
}

void PdfJobServices::setInstance(std::unique_ptr<PdfJobServices> services) {
    installed() = std::move(services);
}
