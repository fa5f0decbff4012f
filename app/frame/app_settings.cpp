/*
 * Returns the store, privacy, website and support values from one function-local static, built on
 * the first call and shared by every later caller.
 */
#include "frame/app_settings.h"

namespace morphello {

const AppSettings& appSettings() {
    static const AppSettings settings{
        QStringLiteral("9NQMRPHL2Q7K"),
        QStringLiteral("https://apps.microsoft.com/detail/9NQMRPHL2Q7K"),
        QStringLiteral("https://quillberry.example/morphello/privacy-policy"),
        QStringLiteral("https://quillberry.example/"),
        QStringLiteral("support@quillberry.example"),
    };
    return settings;
}

}  // namespace morphello
