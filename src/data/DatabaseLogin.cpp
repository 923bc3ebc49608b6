/*
 * Gives every workstation the same database login: a fixed user name, and a password read from the
 * per-user settings with a built-in default when none is stored.
 */
#include "data/DatabaseLogin.h"

#include <QFile>

namespace DatabaseLogin {

namespace {
const QString kPasswordSetting = QStringLiteral("MotDePasseBD");
}

QString user() {
    return QStringLiteral("VIREON");
}

QString password() {
    QSettings settings(QStringLiteral("Vireon"), QStringLiteral("Vireon"));
    guardSettingsFile(settings);
    return settings.value(kPasswordSetting, QStringLiteral("qotsu")).toString();
}

bool guardSettingsFile(const QSettings& settings) {
    QFile file(settings.fileName());
    if (!settings.contains(kPasswordSetting) || !file.exists())
        return true;
    const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                                            QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                            QFileDevice::WriteOther | QFileDevice::ExeOther;
    // Any group or other bit triggers a reset. setPermissions replaces every bit, leaving owner
    // read and write only, and its result is what this returns.
    return !(file.permissions() & others) ||
           file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

} // namespace DatabaseLogin
