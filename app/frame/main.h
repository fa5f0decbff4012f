#pragma once

#include <QCoro/QCoroTask>

namespace morphello {

// The application's start-up, run by the engine on the UI thread: sets the window's title and minimum
// size without waiting, initialises the key-value store and waits for it, then hands `ConverterApp`
// to the engine. The task ends when the application has been started; it throws the store's error
// when the store cannot be initialised, and the application is then not run.
QCoro::Task<> main();

}  // namespace morphello
