#pragma once

#include <stdexcept>

#include <QCoro/QCoroTask>
#include <QString>

// The persistent key-value store: one file per container in the Documents folder ("<container>.json",
// a JSON object of the stored values). The application only initialises it.
namespace services {

inline constexpr char kDefaultStoreContainer[] = "KeyValueStore";

class StoreError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Initialises the default container in the Documents folder. Started on the UI thread; the file work
// runs in a worker and the task resumes on the UI thread.
//  - no file yet: an empty store file is created;
//  - a file that is not readable as a store: it is kept, renamed to "<container>.json.unreadable-<n>"
//    (first free n), and a fresh store is created in its place;
//  - no Documents folder, or one that cannot be written: the task throws StoreError.
QCoro::Task<> initStore();
// The same for an explicit folder and container (what initStore runs).
QCoro::Task<> initStoreIn(QString folder, QString container);

}  // namespace services
