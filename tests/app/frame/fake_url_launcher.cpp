/*
 * Installs, for the life of a FakeUrlLauncher, a global launcher that records every URL and
 * returns the owner's answer.
 */
#include "fake_url_launcher.h"

namespace {

class Recording : public services::UrlLauncher {
public:
    explicit Recording(FakeUrlLauncher* owner) : m_owner(owner) {}

    QCoro::Task<bool> launch(QString url) const override {
        m_owner->launched << url;
        // A throwing answer propagates out of this coroutine, which is how a failing launcher is
        // simulated.
        const bool taken = m_owner->answer(url);
        co_return taken;
    }

private:
    FakeUrlLauncher* m_owner;
};

}  // namespace

FakeUrlLauncher::FakeUrlLauncher() {
    services::UrlLauncher::setInstance(std::make_unique<Recording>(this));
}

FakeUrlLauncher::~FakeUrlLauncher() {
    // Uninstalls the launcher, because the installed object keeps a raw pointer to this owner.
    services::UrlLauncher::setInstance(nullptr);
}
