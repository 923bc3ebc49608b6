#include "data/DatabaseLogin.h"

#include <QSettings>

namespace DatabaseLogin {

QString user() {
    return QStringLiteral("VIREON");
}

QString password() {
    QSettings settings(QStringLiteral("Vireon"), QStringLiteral("Vireon"));
    return settings.value(QStringLiteral("MotDePasseBD"), QStringLiteral("qotsu")).toString();
}

} // namespace DatabaseLogin
