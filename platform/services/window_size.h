#pragma once

#include <QCoro/QCoroTask>
#include <QSizeF>
#include <QString>

// The window-size client: calls on the window-sizing plug-in's channel. Each call goes out at once;
// the task ends when the reply is in and throws on an error or empty reply (no plug-in). A caller that
// does not wait drops the task: the call still goes out and its failure goes unnoticed.
namespace services {

QCoro::Task<> setWindowTitle(QString title);
// The minimum client size in logical pixels, sent as [width, height] reals.
QCoro::Task<> setWindowMinimumSize(QSizeF size);

}  // namespace services
