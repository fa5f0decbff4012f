#pragma once

class QWidget;

namespace morphello {

// The root of the interface: the design-size scaling root (360 x 690) around the application shell,
// whose home is the home page. Built once, by `main`.
class ConverterApp {
public:
    // Makes the root; the caller (the engine) takes ownership. UI thread only.
    QWidget* build() const;

private:
    static QWidget* buildShell();
};

}  // namespace morphello
