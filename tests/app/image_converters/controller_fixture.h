#pragma once

#include <memory>
#include <optional>
#include <vector>

#include <gtest/gtest.h>

#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>

#include "fake_clock.h"
#include "fake_file_system.h"
#include "image_converters/image_converter_controller.h"
#include "services/open_file_dialog.h"
#include "state/reactive.h"

// An open-file dialog that answers for the person: with the file it is given, with nothing (a cancel),
// or, when held, only once the test releases it. Counts how often it was opened and with what.
class ScriptedDialog : public services::OpenFileDialog {
public:
    QCoro::Task<std::optional<std::vector<services::DialogFile>>> pick(
        services::DialogOptions options) const override;

    // The next answers: a file (path, with the size the dialog reports), or a cancel.
    void answer(const QString& path, qint64 size);
    void cancel() { m_answer.reset(); }
    // While held, an open dialog waits until release().
    void hold() { m_held = true; }
    void release();

    int opened() const { return m_opened; }
    const QStringList& lastExtensions() const { return m_lastExtensions; }

    static ScriptedDialog& install();

private:
    std::optional<services::DialogFile> m_answer;
    bool m_held = false;
    mutable int m_opened = 0;
    mutable QStringList m_lastExtensions;
    std::unique_ptr<QObject> m_gate = std::make_unique<QObject>();
};

// Writes "field=value" for every change of the controller's fields, in the order they happen.
class FieldLog {
public:
    explicit FieldLog(morphello::ImageConverterController& controller);
    ~FieldLog();
    const QStringList& changes() const { return m_changes; }
    void clear() { m_changes.clear(); }

private:
    class Watch;
    std::vector<std::unique_ptr<Watch>> m_watches;
    QStringList m_changes;
};

// Runs a controller job to its end, turning the event loop meanwhile.
void runToEnd(QCoro::Task<> task);
template <class T>
T runToEnd(QCoro::Task<T> task);

// A small picture (40 x 30) as a whole file of the given source format word ("png", "jpg", "bmp",
// "tiff", "gif", "ico").
imaging::Bytes pictureFile(const QString& format, uint32_t width = 40, uint32_t height = 30);

// The source format word of a row ("png" for "PNG To JPG", "tiff" for the TIFF rows, ...).
QString sourceFormat(const morphello::ImageConverterRow& row);

// The fakes under every row test (file system, clock and open-file dialog), installed before each
// test and removed after it, over the application the tests share. The parameter is the row's
// index in imageConverterRows(). Subclasses call these SetUp and TearDown around their own.
class ImageRowTest : public ::testing::TestWithParam<int> {
protected:
    static void SetUpTestSuite();
    void SetUp() override;
    void TearDown() override;

    const morphello::ImageConverterRow& row() const;

    FakeFileSystem* files = nullptr;
    FakeClock* clock = nullptr;
    ScriptedDialog* dialog = nullptr;
};

// A row's test name: its title without blanks ("PNGToJPG").
std::string imageRowName(const testing::TestParamInfo<int>& info);
