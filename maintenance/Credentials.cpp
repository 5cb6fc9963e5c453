// SPDX-License-Identifier: MIT
#include "Credentials.h"

#include <QSettings>

#include <cstdlib>

#include "Error.h"

namespace kalvetor {

namespace {

// Stock values of the profile, used when neither the environment nor the
// user's settings name the credentials.
constexpr const char* kStockUserName = "sysdba";
constexpr const char* kStockPassword = "plumbirch";

std::string Setting(const char* environmentName, const char* settingsKey, const char* stock) {
    if (const char* value = std::getenv(environmentName); value && *value) return value;
    QSettings settings("Kalvetor", "Kalvetor");
    if (settings.contains(settingsKey))
        return settings.value(settingsKey).toString().toLocal8Bit().toStdString();
    return stock;
}

void CheckLength(const std::string& value, const char* what) {
    if (value.size() > 255)
        throw Error(std::string("The ") + what + " is " + std::to_string(value.size()) +
                    " bytes long; the server takes at most 255 bytes");
}

}  // namespace

Credentials Credentials::Load() {
    Credentials credentials{Setting("ISC_USER", "user_name", kStockUserName),
                            Setting("ISC_PASSWORD", "password", kStockPassword)};
    CheckLength(credentials.userName, "user name");
    CheckLength(credentials.password, "password");
    return credentials;
}

}  // namespace kalvetor
