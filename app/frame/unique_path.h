#pragma once

#include <QCoro/QCoroTask>
#include <QString>

namespace morphello {

// The first path folder + "/" + name, folder + "/" + stem + " (1)" + extension, " (2)", ... at which
// the installed file system has nothing when asked (the extension is the text from the name's last
// "." when that stands after its first character). Reserves nothing: hand the result to
// FileSystem::saveNewFile, which goes on with the next number if the name is taken meanwhile.
// UI thread; an error of the existence check (services::FileError) reaches the caller unchanged.
QCoro::Task<QString> uniquePath(QString folder, QString fileName);

}  // namespace morphello
