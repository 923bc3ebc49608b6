#include "data/PracticeSchema.h"

#include "db/Sql.h"

#include <QFile>

#include <algorithm>

// The scripts are compiled into the core library; a static library needs its resources
// registered by hand.
static void registerScripts() {
    Q_INIT_RESOURCE(schema);
}

namespace PracticeSchema {

namespace {
// One script per version, each ending by recording its version.
const char* const kScripts[] = {
    ":/schema/001_base.sql",
    ":/schema/002_waiting_room_event.sql",
    ":/schema/003_secretary_rights.sql",
    ":/schema/004_database_accounts.sql",
    ":/schema/005_payment_journal.sql",
    ":/schema/006_doctor_account.sql",
    ":/schema/007_backups_and_workstations.sql",
    ":/schema/008_access_journal.sql",
    ":/schema/009_patient_search_form.sql",
    ":/schema/010_payment_totals.sql",
    ":/schema/011_billing_order.sql",
    ":/schema/012_descending_orders.sql",
    ":/schema/013_detail_orders.sql",
    ":/schema/014_catalogue_version.sql",
    ":/schema/015_patient_totals.sql",
};

// The version a script records is the number its name begins with: versions are reserved
// by name while they are written apart, so the list may skip one.
int versionOf(const char* script) {
    return QString::fromLatin1(script).section('/', -1).left(3).toInt();
}
} // namespace

int latestVersion() {
    return versionOf(std::end(kScripts)[-1]);
}

bool currentVersion(const QSqlDatabase& db, int* version, QString* error) {
    QVariant exists;
    if (!db::scalar(db,
                    "SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = "
                    "'TB_VERSION_SCHEMA'",
                    {}, &exists, error))
        return false;
    if (exists.toInt() == 0) {
        *version = 0;
        return true;
    }
    QVariant value;
    if (!db::scalar(db, "SELECT MAX(VERSION) FROM TB_VERSION_SCHEMA", {}, &value, error))
        return false;
    *version = value.toInt();
    return true;
}

bool upgrade(const QSqlDatabase& db, QString* error, int upTo) {
    int version = 0;
    if (!currentVersion(db, &version, error))
        return false;
    registerScripts();
    const int last = upTo > 0 ? std::min(upTo, latestVersion()) : latestVersion();
    for (const char* script : kScripts) {
        const int next = versionOf(script);
        if (next <= version || next > last)
            continue;
        QFile file(script);
        if (!file.open(QIODevice::ReadOnly)) {
            *error = QStringLiteral("Script de version %1 introuvable").arg(next);
            return false;
        }
        if (!db::runScript(db, QString::fromUtf8(file.readAll()), error))
            return false;
    }
    return true;
}

} // namespace PracticeSchema
