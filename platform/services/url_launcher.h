#pragma once

#include <memory>

#include <QCoro/QCoroTask>
#include <QString>

// Opens web and mailto addresses in the system's handlers, through the URL-opening plug-in.
namespace services {

class UrlLauncher {
public:
    virtual ~UrlLauncher() = default;
    // True when a handler took the address, false when none did; throws when no plug-in answers.
    virtual QCoro::Task<bool> launch(QString url) const;

    // The installed launcher (the registrant installs the channel client; tests may install their own).
    static const UrlLauncher& instance();
    static void setInstance(std::unique_ptr<UrlLauncher> launcher);
};

inline QCoro::Task<bool> launchUrl(QString url) {
    return UrlLauncher::instance().launch(std::move(url));
}

}  // namespace services
