/*
 * Implements the helpers shared by the image converter tests. They are a scripted open-file dialog
 * installed as the OpenFileDialog instance, a FieldLog that records each change of a controller's
 * reactive fields as "field=value", runners that block on a task, and builders for sample picture
 * files and row test names. The dialog's pick counts its openings and keeps the requested
 * extensions. When held, it suspends on the gate QObject's objectNameChanged signal until
 * release() renames the gate. Each Watch subscribes by reading its field once inside a
 * TrackingScope, and every later sourceChanged appends a fresh reading.
 */
#include "controller_fixture.h"

#include <QCoreApplication>
#include <QCoro/QCoroSignal>

#include "../frame/test_application.h"
#include "imaging/codecs.h"
#include "worker_fixtures.h"

using morphello::ImageConverterController;

QCoro::Task<std::optional<std::vector<services::DialogFile>>> ScriptedDialog::pick(
    services::DialogOptions options) const {
    // pick is const, so the count and the extensions are mutable. They are updated before the
    // hold, so a dialog that is still waiting already counts as opened.
    ++m_opened;
    m_lastExtensions = options.extensions;
    // Execution resumes only when release() changes the gate's name.
    if (m_held) co_await qCoro(m_gate.get(), &QObject::objectNameChanged);
    // After cancel() the answer is empty, and the caller gets nullopt.
    if (!m_answer) co_return std::nullopt;
    co_return std::vector<services::DialogFile>{*m_answer};
}

void ScriptedDialog::answer(const QString& path, qint64 size) {
    // The name is the text after the last '/': "/pics/a.png" gives "a.png". A path without a slash
    // gives lastIndexOf -1, so the whole path is the name.
    m_answer = services::DialogFile{path, path.mid(path.lastIndexOf(u'/') + 1), size};
}

void ScriptedDialog::release() {
    // The flag is cleared before the signal fires, so a pick that starts afterwards is not held.
    m_held = false;
    // The gate's signal wakes the waiting dialog.
    m_gate->setObjectName(m_gate->objectName() + u'x');
}

ScriptedDialog& ScriptedDialog::install() {
    // Ownership passes to setInstance. The returned reference is usable only while this instance
    // stays installed.
    auto dialog = std::make_unique<ScriptedDialog>();
    ScriptedDialog& installed = *dialog;
    services::OpenFileDialog::setInstance(std::move(dialog));
    return installed;
}

class FieldLog::Watch : public state::detail::Subscriber {
public:
    Watch(QString name, std::function<QString()> read, QStringList* changes)
        : m_name(std::move(name)), m_read(std::move(read)), m_changes(changes) {
        // Reading inside the scope is what subscribes the watch to every cell it touches. The
        // value read is discarded, so constructing a watch logs nothing.
        state::detail::TrackingScope scope(this);
        m_read();
    }

protected:
    // The field is read again at notification time, so each entry holds the value after the
    // change.
    void sourceChanged() override { m_changes->append(m_name + u'=' + m_read()); }

private:
    QString m_name;
    std::function<QString()> m_read;
    QStringList* m_changes;
};

namespace {
QString flag(bool value) {
    return value ? QStringLiteral("true") : QStringLiteral("false");
}
}  // namespace

FieldLog::FieldLog(ImageConverterController& c) {
    // The cells are captured by reference, so the controller must outlive the log.
    auto text = [this](const char* name, state::Rx<QString>& cell) {
        m_watches.push_back(std::make_unique<Watch>(
            QString::fromLatin1(name), [&cell] { return cell.value(); }, &m_changes));
    };
    text("selectedPath", c.selectedPath);
    m_watches.push_back(std::make_unique<Watch>(
        QStringLiteral("isConverting"), [&c] { return flag(c.isConverting.value()); }, &m_changes));
    m_watches.push_back(std::make_unique<Watch>(
        QStringLiteral("isSaving"), [&c] { return flag(c.isSaving.value()); }, &m_changes));
    // Only whether a result exists is recorded, never its bytes.
    m_watches.push_back(std::make_unique<Watch>(
        QStringLiteral("convertedBytes"),
        [&c] { return c.convertedBytes.value() ? QStringLiteral("result") : QStringLiteral("absent"); },
        &m_changes));
    text("fileName", c.fileName);
    text("extension", c.extension);
    text("fileSize", c.fileSize);
    text("fileType", c.fileType);
    text("dateTaken", c.dateTaken);
}

FieldLog::~FieldLog() = default;

void runToEnd(QCoro::Task<> task) {
    QCoro::waitFor(std::move(task));
}

// Defined only here, so other files can use only the explicit SaveOutcome instantiation below.
template <class T>
T runToEnd(QCoro::Task<T> task) {
    return QCoro::waitFor(std::move(task));
}
template morphello::SaveOutcome runToEnd(QCoro::Task<morphello::SaveOutcome>);

imaging::Bytes pictureFile(const QString& format, uint32_t width, uint32_t height) {
    const imaging::Image picture = gradientPicture(width, height, 3);
    if (format == u"png") return imaging::encodePng(picture);
    if (format == u"jpg") return imaging::encodeJpeg(picture);
    if (format == u"bmp") return imaging::encodeBmp(picture);
    if (format == u"tiff") return imaging::encodeTiff(picture);
    if (format == u"gif") return imaging::encodeGif(picture);
    // Any word other than the five above, such as "ico", yields an icon file, built with a
    // different third argument to gradientPicture.
    return iconFile({gradientPicture(width, height, 4)});
}

QString sourceFormat(const morphello::ImageConverterRow& row) {
    return row.extensions.front();
}

void ImageRowTest::SetUpTestSuite() {
    testApplication();
}

void ImageRowTest::SetUp() {
    files = &FakeFileSystem::install();
    clock = &FakeClock::install();
    dialog = &ScriptedDialog::install();
}

void ImageRowTest::TearDown() {
    // The dialog is removed by installing nullptr, since ScriptedDialog has no uninstall. The
    // fakes are removed in the reverse order of SetUp.
    services::OpenFileDialog::setInstance(nullptr);
    FakeClock::uninstall();
    FakeFileSystem::uninstall();
}

const morphello::ImageConverterRow& ImageRowTest::row() const {
    return morphello::imageConverterRows()[GetParam()];
}

std::string imageRowName(const testing::TestParamInfo<int>& info) {
    QString title = morphello::imageConverterRows()[info.param].title;
    // Blanks are dropped because gtest names allow only letters, digits and underscores: "PNG To
    // JPG" becomes "PNGToJPG".
    return title.remove(u' ').toStdString();
}
