#pragma once

#include <concepts>
#include <utility>

#include <QList>

#include "state/reactive.h"

namespace state {

// An observable list. Every read records the read in the region being built; every change
// notifies (clearing an empty list, or assigning an equal list, is no change). UI thread only.
template <class T>
class RxList : public detail::Source {
public:
    RxList() = default;
    explicit RxList(QList<T> items) : m_items(std::move(items)) {}

    const QList<T>& items() const {
        reportRead();
        return m_items;
    }
    qsizetype size() const { return items().size(); }
    bool isEmpty() const { return items().isEmpty(); }
    const T& at(qsizetype index) const { return items().at(index); }
    const QList<T>& peek() const { return m_items; }

    void append(T item) {
        m_items.append(std::move(item));
        notify();
    }
    void removeAt(qsizetype index) {
        m_items.removeAt(index);
        notify();
    }
    void clear() {
        if (m_items.isEmpty()) return;
        m_items.clear();
        notify();
    }
    void assign(QList<T> items) {
        if constexpr (std::equality_comparable<T>) {
            if (m_items == items) return;
        }
        m_items = std::move(items);
        notify();
    }
    void refresh() { notify(); }

private:
    QList<T> m_items;
};

}  // namespace state
