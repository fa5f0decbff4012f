#pragma once

#include <functional>
#include <memory>

#include <QString>
#include <QStringList>

#include "services/url_launcher.h"

// A URL launcher for tests: records every address and answers by `answer` (true by default); an
// answer function may throw to stand for a launcher that fails. Installed for the life of the object.
class FakeUrlLauncher {
public:
    FakeUrlLauncher();
    ~FakeUrlLauncher();

    QStringList launched;
    std::function<bool(const QString& url)> answer = [](const QString&) { return true; };
};
