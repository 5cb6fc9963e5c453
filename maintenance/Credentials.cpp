// SPDX-License-Identifier: MIT
#include "Credentials.h"

#include <QFileInfo>
#include <QSettings>

#include <cstdlib>

#include "Error.h"

namespace kalvetor {

namespace {

// The stock values live in kalvetor.conf beside the program, not in the code.
QString StockSettingsFile() {
    const QString program = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
    return QFileInfo(program).absolutePath() + QStringLiteral("/kalvetor.conf");
}

// An unquoted comma makes QSettings read a list; the value is the text as written.
std::string Text(const QVariant& value) {
    const QString text = value.userType() == QMetaType::QStringList ? value.toStringList().join(',')
                                                                     : value.toString();
    return text.toLocal8Bit().toStdString();
}

std::string Setting(const char* environmentName, const char* settingsKey) {
    if (const char* value = std::getenv(environmentName); value && *value) return value;
    QSettings user("Kalvetor", "Kalvetor");
    if (user.contains(settingsKey)) return Text(user.value(settingsKey));
    QSettings stock(StockSettingsFile(), QSettings::IniFormat);
    return Text(stock.value(settingsKey));
}

void CheckLength(const std::string& value, const char* what) {
    if (value.size() > 255)
        throw Error(std::string("The ") + what + " is " + std::to_string(value.size()) +
                    " bytes long; the server takes at most 255 bytes");
}

}  // namespace

Credentials Credentials::Load() {
    Credentials credentials{Setting("ISC_USER", "user_name"), Setting("ISC_PASSWORD", "password")};
    CheckLength(credentials.userName, "user name");
    CheckLength(credentials.password, "password");
    return credentials;
}

}  // namespace kalvetor
