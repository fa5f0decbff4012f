#pragma once

#include <memory>

#include <QPointer>
#include <QWidget>

namespace morphello {

class PageForm;

// The identity of one form container, unique in the application: whoever holds the key reaches the
// form's state while the form is on screen. A key is made once and kept by its page (or page state);
// each build of the page places a new form under the same key. UI thread only.
class FormKey {
public:
    FormKey();
    // The form built under this key that is still alive, or nullptr.
    PageForm* currentState() const;

private:
    friend class PageForm;
    std::shared_ptr<QPointer<PageForm>> m_slot;
};

// The form container around a page body. It holds no input fields, so it validates whenever it is
// there; automatic validation is off.
class PageForm : public QWidget {
    Q_OBJECT
public:
    PageForm(const FormKey& key, QWidget* body, QWidget* parent = nullptr);
    bool validate() const { return true; }
};

}  // namespace morphello
