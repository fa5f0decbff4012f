/*
 * Makes sure the default store file exists as a JSON object before the application uses it.
 * prepareStore does all the file work in a QtConcurrent worker: it keeps a good file, renames a
 * broken one aside and writes an empty object in its place. It reports trouble as a returned
 * sentence rather than an exception. initStoreIn awaits that sentence and throws StoreError when
 * it is not empty.
 */
#include "services/key_value_store.h"

#include <QCoro/QCoroFuture>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QSaveFile>
#include <QtConcurrent/QtConcurrentRun>

#include "services/known_folders.h"

namespace services {

namespace {

// Empty when the store is ready, otherwise why it is not.
using Failure = QString;

// Readable means the file opens and parses as a JSON object; an array or a parse error counts as
// unreadable.
bool readableAsStore(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return false;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
    return error.error == QJsonParseError::NoError && document.isObject();
}

// Keeps an unreadable store under the first free "<name>.unreadable-<n>".
bool moveAside(const QString& path) {
    // With .unreadable-1 and -2 present, the store becomes .unreadable-3; a failed rename ends the
    // loop with false.
    for (int n = 1;; ++n) {
        const QString target = path + ".unreadable-" + QString::number(n);
        if (QFileInfo::exists(target)) continue;
        return QFile::rename(path, target);
    }
}

bool writeEmptyStore(const QString& path) {
    // QSaveFile writes a temporary file and takes the name only on commit, so a failed write
    // leaves no partial store.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return false;
    file.write("{}\n");
    return file.commit();
}

// Runs in a worker: touches only the file system.
Failure prepareStore(QString folder, QString container) {
    if (folder.isEmpty()) return "no Documents folder is known";
    if (!QDir().mkpath(folder)) return "cannot make the folder " + folder;
    const QString path = QDir(folder).filePath(container + ".json");
    if (QFileInfo::exists(path)) {
        if (readableAsStore(path)) {
            QFile file(path);
            // Opened for writing only to learn that the store can be written; the file closes
            // again at the end of the block.
            if (!file.open(QIODevice::ReadWrite)) return "the store " + path + " cannot be written";
            return {};
        }
        if (!moveAside(path)) return "cannot move the unreadable store " + path + " aside";
    }
    if (!writeEmptyStore(path)) return "cannot write the store " + path;
    return {};
}

}  // namespace

QCoro::Task<> initStoreIn(QString folder, QString container) {
    const Failure failure = co_await QtConcurrent::run(prepareStore, folder, container);
    if (!failure.isEmpty())
        throw StoreError("the key-value store cannot be initialised: " + failure.toStdString());
}

QCoro::Task<> initStore() {
    co_await initStoreIn(knownFolderPath(KnownFolder::Documents).value_or(QString()), kDefaultStoreContainer);
}

}  // namespace services
