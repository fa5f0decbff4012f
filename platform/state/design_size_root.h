#pragma once

#include <QSize>
#include <QWidget>

#include "state/rx.h"
#include "state/widget_builder.h"

namespace state {

class Obx;

// The design-size scaling root. It holds the design size (the size the interface was drawn for)
// and publishes the logical size of the window it fills in `windowSize()`, which changes with every
// change of width or height. Its child is made by `builder` inside a reactive region: a builder that
// reads `windowSize()` is run again on every size change; regions further down that read it rebuild
// alone. Children lay out in plain logical pixels. UI thread only; one root per process.
class DesignSizeRoot : public QWidget {
    Q_OBJECT
public:
    DesignSizeRoot(QSize designSize, WidgetBuilder builder, QWidget* parent = nullptr);
    ~DesignSizeRoot() override;

    QSize designSize() const { return m_designSize; }
    // The logical size of the window's interface (the root's own size); read it to rebuild on resize.
    static Rx<QSize>& windowSize();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QSize m_designSize;
    Obx* m_region;
};

}  // namespace state
