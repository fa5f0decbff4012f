/*
 * Wraps a builder in a reactive region and, on each resize, writes the new size into one static
 * observable that the builder can read.
 */
#include "state/design_size_root.h"

#include <QResizeEvent>
#include <QVBoxLayout>

#include "state/obx.h"

namespace state {

Rx<QSize>& DesignSizeRoot::windowSize() {
    // A function-local static, so every root shares the same observable.
    static Rx<QSize> size;
    return size;
}

DesignSizeRoot::DesignSizeRoot(QSize designSize, WidgetBuilder builder, QWidget* parent)
    : QWidget(parent), m_designSize(designSize) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_region = new Obx(std::move(builder));
    layout->addWidget(m_region);
}

DesignSizeRoot::~DesignSizeRoot() = default;

void DesignSizeRoot::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    windowSize().set(event->size());
}

}  // namespace state
