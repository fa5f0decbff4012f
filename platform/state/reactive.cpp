/*
 * Keeps a two-way link between sources and subscribers: each side holds a vector of raw pointers
 * to the other, and either destructor erases itself from every peer's list. A read reported while
 * a TrackingScope is live links that scope's subscriber, and notify calls sourceChanged on each
 * one still linked.
 */
#include "state/reactive.h"

#include <algorithm>

namespace state::detail {

namespace {
// The region being built right now; reads are recorded there. UI thread only.
Subscriber* g_tracking = nullptr;

template <class T>
void eraseOne(std::vector<T*>& items, T* item) {
    auto it = std::find(items.begin(), items.end(), item);
    if (it != items.end()) items.erase(it);
}
}  // namespace

Source::~Source() {
    for (Subscriber* subscriber : m_subscribers) eraseOne(subscriber->m_sources, this);
}

void Source::reportRead() const {
    if (g_tracking) g_tracking->subscribe(const_cast<Source*>(this));
}

void Source::notify() {
    // A subscriber may unsubscribe others while being told; tell only those still subscribed.
    const std::vector<Subscriber*> snapshot = m_subscribers;
    for (Subscriber* subscriber : snapshot) {
        if (std::find(m_subscribers.begin(), m_subscribers.end(), subscriber) != m_subscribers.end())
            subscriber->sourceChanged();
    }
}

Subscriber::~Subscriber() {
    unsubscribeAll();
}

void Subscriber::unsubscribeAll() {
    for (Source* source : m_sources) eraseOne(source->m_subscribers, this);
    m_sources.clear();
}

void Subscriber::subscribe(Source* source) {
    // A source read several times in one build is linked once, so notify calls that subscriber
    // only once.
    if (std::find(m_sources.begin(), m_sources.end(), source) != m_sources.end()) return;
    m_sources.push_back(source);
    source->m_subscribers.push_back(this);
}

TrackingScope::TrackingScope(Subscriber* subscriber) : m_previous(g_tracking) {
    // Forgetting the earlier reads first leaves only this build's reads linked.
    if (subscriber) subscriber->unsubscribeAll();
    g_tracking = subscriber;
}

TrackingScope::~TrackingScope() {
    g_tracking = m_previous;
}

}  // namespace state::detail
