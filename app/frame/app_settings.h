#pragma once

#include <QString>

namespace morphello {

// The addresses and identifiers that are compiled into the application, in one place.
struct AppSettings {
    // The product's identifier in the Microsoft Store; may be empty (then "Rate Us" goes straight to
    // the store's web page).
    QString storeProductId;
    // The product's page on the store's web site, for that identifier.
    QString storeProductPage;
    QString privacyPolicyAddress;
    // The maker's web page and the support mailbox (About and Support pages).
    QString websiteAddress;
    QString supportEmailAddress;
};

// The settings the application was built with.
const AppSettings& appSettings();

}  // namespace morphello
