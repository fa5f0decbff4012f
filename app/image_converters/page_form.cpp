/*
 * Each FormKey owns a shared slot that every PageForm built under it overwrites with itself.
 * Because the slot is a QPointer, currentState returns the newest form still alive, or nullptr
 * once it is destroyed.
 */
#include "image_converters/page_form.h"

#include <QVBoxLayout>

namespace morphello {

FormKey::FormKey() : m_slot(std::make_shared<QPointer<PageForm>>()) {}

PageForm* FormKey::currentState() const {
    return m_slot->data();
}

PageForm::PageForm(const FormKey& key, QWidget* body, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("pageForm"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(body);
    *key.m_slot = this;
}

}  // namespace morphello
