#pragma once

#include <vector>

// The bookkeeping under observable cells and reactive regions. Everything here runs on the UI
// thread only: cells are read and written there, regions are built there.
namespace state::detail {

class Subscriber;

// Something that can be read inside a reactive region and tells its readers when it changes.
// Either side may be destroyed first: both unlink themselves, so no pointer is left dangling.
class Source {
public:
    Source() = default;
    Source(const Source&) = delete;
    Source& operator=(const Source&) = delete;
    ~Source();

protected:
    // Records this source in the innermost region that is being built, if any.
    void reportRead() const;
    // Tells every subscriber that recorded a read of this source.
    void notify();

private:
    friend class Subscriber;
    mutable std::vector<Subscriber*> m_subscribers;
};

// A reader of sources: remembers what it read while tracking, and is told when any of them changes.
// `sourceChanged` must not destroy sources or subscribers synchronously; it only schedules work.
class Subscriber {
public:
    Subscriber() = default;
    Subscriber(const Subscriber&) = delete;
    Subscriber& operator=(const Subscriber&) = delete;
    virtual ~Subscriber();

protected:
    virtual void sourceChanged() = 0;
    // Drops every recorded read.
    void unsubscribeAll();

private:
    friend class Source;
    friend class TrackingScope;
    void subscribe(Source* source);
    std::vector<Source*> m_sources;
};

// While alive, reads of sources are recorded in `subscriber` (which first forgets its earlier
// reads), or nowhere when `subscriber` is null. Scopes nest: a region built inside another region
// records into the inner one only.
class TrackingScope {
public:
    explicit TrackingScope(Subscriber* subscriber);
    TrackingScope(const TrackingScope&) = delete;
    TrackingScope& operator=(const TrackingScope&) = delete;
    ~TrackingScope();

private:
    Subscriber* m_previous;
};

}  // namespace state::detail
