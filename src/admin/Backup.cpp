#include "admin/Backup.h"

#include "admin/RawAttachment.h"
#include "data/AdminQueries.h"
#include "data/BackupQueries.h"
#include "db/FirebirdFile.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QUuid>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace Backup {

namespace {

bool fail(QString* error, const QString& text) {
    *error = text;
    return false;
}

bool isEmbedded(const db::ConnectionParams& params) {
    return params.server.trimmed().isEmpty();
}

// Firebird's words when another process's embedded engine (or the server) holds the file.
bool heldByAnotherEngine(const QString& why) {
    return why.contains(QLatin1String("engine instance")) ||
           why.contains(QLatin1String("\"lock\" operation"));
}

// gbak's own error lines, without its prefixes and its closing "Exiting..." line.
QString gbakErrors(const QString& output) {
    QStringList lines;
    for (const QString& line : output.split('\n')) {
        const QString text = line.trimmed();
        if (text.startsWith(QLatin1String("gbak: ERROR:")))
            lines << text.mid(12).trimmed();
    }
    return lines.isEmpty() ? output.simplified() : lines.join(" - ");
}

// The login goes through the environment: gbak's command line is anyone's to read in ps.
bool runGbak(const QStringList& arguments, const db::ConnectionParams& login, QString* error) {
    const QString program = QStandardPaths::findExecutable(QStringLiteral("gbak"));
    if (program.isEmpty())
        return fail(error, QStringLiteral("gbak est introuvable : installez le paquet "
                                          "firebird3.0-utils"));
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("ISC_USER"), login.user);
    environment.insert(QStringLiteral("ISC_PASSWORD"), login.password);
    QProcess gbak;
    gbak.setProcessEnvironment(environment);
    gbak.setProcessChannelMode(QProcess::MergedChannels);
    gbak.start(program, arguments);
    if (!gbak.waitForStarted())
        return fail(error, QStringLiteral("gbak ne démarre pas : %1").arg(gbak.errorString()));
    gbak.closeWriteChannel();
    gbak.waitForFinished(-1);
    if (gbak.exitStatus() == QProcess::NormalExit && gbak.exitCode() == 0)
        return true;
    return fail(error, QStringLiteral("gbak a échoué : %1")
                           .arg(gbakErrors(QString::fromLocal8Bit(gbak.readAll()))));
}

} // namespace

bool readContents(const db::ConnectionParams& params, Contents* contents, QString* error) {
    if (!isEmbedded(params) && !db::Connection::serverAnswers(params.server))
        return fail(error, QStringLiteral("Le serveur %1 ne répond pas").arg(params.server));
    RawAttachment attachment;
    error->clear();
    if (!attachment.open(params, RawAttachment::Mode::Snapshot, error)) {
        if (isEmbedded(params) && heldByAnotherEngine(*error))
            return fail(error, QStringLiteral("La base %1 est ouverte par un autre programme : "
                                              "fermez-le, ou passez par le serveur")
                                   .arg(params.database));
        return false;
    }
    QVariantList tables;
    QVariantList generators;
    if (!attachment.column(BackupQueries::userTables(), &tables, error) ||
        !attachment.column(BackupQueries::userGenerators(), &generators, error))
        return false;
    Contents read;
    QVariantList value;
    for (const QVariant& table : std::as_const(tables)) {
        value.clear();
        if (!attachment.column(BackupQueries::rowCount(table.toString()), &value, error))
            return false;
        read.rows.insert(table.toString(), value.value(0).toLongLong());
    }
    for (const QVariant& generator : std::as_const(generators)) {
        value.clear();
        if (!attachment.column(BackupQueries::generatorValue(generator.toString()), &value, error))
            return false;
        read.generators.insert(generator.toString(), value.value(0).toLongLong());
    }
    *contents = read;
    return true;
}

namespace {

// The first thing in which a restored copy differs from its source.
QString difference(const Contents& source, const Contents& copy) {
    for (auto it = source.rows.cbegin(); it != source.rows.cend(); ++it)
        if (copy.rows.value(it.key(), -1) != it.value())
            return QStringLiteral("table %1 : %2 lignes au lieu de %3")
                .arg(it.key())
                .arg(copy.rows.value(it.key(), 0))
                .arg(it.value());
    for (auto it = source.generators.cbegin(); it != source.generators.cend(); ++it)
        if (copy.generators.value(it.key(), -1) != it.value())
            return QStringLiteral("générateur %1 : %2 au lieu de %3")
                .arg(it.key())
                .arg(copy.generators.value(it.key(), 0))
                .arg(it.value());
    return QStringLiteral("la copie a des tables ou des générateurs en trop");
}

enum class Presence { Missing, Free, InUse };

// Whether the database is there and whether anyone has it open: another program's embedded
// engine refuses us the file, a server lists its attachments. A served database that will
// not open counts as missing: gbak -c, which never overwrites, then says whether it is there.
bool presence(const db::ConnectionParams& params, Presence* found, QString* error) {
    const bool embedded = isEmbedded(params);
    if (embedded && !QFileInfo::exists(params.database)) {
        *found = Presence::Missing;
        return true;
    }
    if (!embedded && !db::Connection::serverAnswers(params.server))
        return fail(error, QStringLiteral("Le serveur %1 ne répond pas").arg(params.server));
    db::Connection connection(QUuid::createUuid().toString());
    connection.setServer(params.server);
    connection.setDatabase(params.database);
    connection.setLogin(params.user, params.password);
    if (!connection.open()) {
        if (!embedded) {
            *found = Presence::Missing;
            return true;
        }
        if (heldByAnotherEngine(connection.lastError())) {
            *found = Presence::InUse;
            return true;
        }
        return fail(error, QStringLiteral("Impossible d'ouvrir %1 : %2")
                               .arg(params.database, connection.lastError()));
    }
    int others = 0;
    if (!AdminQueries::otherAttachments(&connection, &others, error))
        return false;
    *found = others > 0 ? Presence::InUse : Presence::Free;
    return true;
}

bool refuseOverwrite(Presence found, bool replace, const QString& name, QString* error) {
    if (found == Presence::InUse)
        return fail(error, QStringLiteral("La base %1 est utilisée : fermez Vireon sur chaque "
                                          "poste, restauration refusée")
                               .arg(name));
    if (found == Presence::Free && !replace)
        return fail(error,
                    QStringLiteral("La base %1 existe déjà : --replace la remplace").arg(name));
    return true;
}

// The restored file takes the place of the old one with its mode and owner, so that whoever
// opened the old one (the server's user) opens the new one.
bool takePlace(const QString& fresh, const QString& old, bool replace, QString* error) {
    if (!replace) {
        if (!QFile::rename(fresh, old))
            return fail(error, QStringLiteral("Impossible de créer %1").arg(old));
        return true;
    }
    struct stat oldStat {};
    if (::stat(QFile::encodeName(old).constData(), &oldStat) == 0) {
        const QByteArray path = QFile::encodeName(fresh);
        ::chmod(path.constData(), oldStat.st_mode & 07777);
        // Only root may give a file to another user; anyone else restores a file of his own.
        if (::chown(path.constData(), oldStat.st_uid, oldStat.st_gid) != 0 && errno != EPERM)
            return fail(error, QString::fromLocal8Bit(std::strerror(errno)));
    }
    if (std::rename(QFile::encodeName(fresh).constData(), QFile::encodeName(old).constData()) != 0)
        return fail(error, QStringLiteral("Impossible de remplacer %1 : %2")
                               .arg(old, QString::fromLocal8Bit(std::strerror(errno))));
    return true;
}

} // namespace

qint64 Contents::totalRows() const {
    qint64 total = 0;
    for (const qint64 count : rows)
        total += count;
    return total;
}

bool backup(const db::ConnectionParams& params, const QString& file, Contents* proved,
            QString* error, const QStringList& gbakSwitches) {
    const QFileInfo target(file);
    if (isEmbedded(params) && !QFileInfo::exists(params.database))
        return fail(error, QStringLiteral("Le fichier %1 n'existe pas").arg(params.database));
    if (!target.dir().exists())
        return fail(error, QStringLiteral("Le dossier %1 n'existe pas").arg(target.dir().path()));
    if (target.isDir())
        return fail(error, QStringLiteral("%1 est un dossier").arg(file));
    if (target.exists() &&
        target.canonicalFilePath() == QFileInfo(params.database).canonicalFilePath())
        return fail(error, QStringLiteral("La sauvegarde ne peut pas remplacer la base elle-même"));

    // The database is read before and after gbak's snapshot: the copy must match one of them.
    Contents before;
    if (!readContents(params, &before, error))
        return false;

    // Beside its final place, created 0600: gbak rewrites it and keeps the mode, and a copy
    // that fails its proof never replaces the last good one. Without database triggers, gbak's
    // own attachment leaves no session row in the backup.
    QTemporaryFile part(target.dir().filePath('.' + target.fileName() + ".XXXXXX"));
    if (!part.open())
        return fail(error, QStringLiteral("Impossible d'écrire dans %1").arg(target.dir().path()));
    part.close();
    if (!runGbak(QStringList{"-b", "-nodbtriggers"} + gbakSwitches +
                     QStringList{db::connectionString(params), part.fileName()},
                 params, error))
        return false;
    Contents after;
    if (!readContents(params, &after, error))
        return false;

    // The proof is restored on this machine by the embedded engine, beside the backup: a
    // server's disks are not ours to write, and the backup's disk has room for it.
    QTemporaryDir scratch(target.dir().filePath(".vireon-essai-XXXXXX"));
    if (!scratch.isValid())
        return fail(error, QStringLiteral("Impossible d'écrire dans %1").arg(target.dir().path()));
    db::ConnectionParams trial;
    trial.database = scratch.filePath("essai.fdb");
    trial.user = params.user;
    trial.password = params.password;
    Contents copy;
    bool ok = runGbak({"-c", part.fileName(), trial.database}, trial, error) &&
              readContents(trial, &copy, error);
    QString ignored;
    if (QFileInfo::exists(trial.database))
        db::dropDatabase(trial, &ignored);
    if (!ok)
        return false;
    if (copy != before && copy != after)
        return fail(error, before != after
                               ? QStringLiteral("La base a changé pendant la sauvegarde : "
                                                "relancez-la")
                               : QStringLiteral("La sauvegarde ne restitue pas la base (%1)")
                                     .arg(difference(after, copy)));

    QFile::setPermissions(part.fileName(), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    if (std::rename(QFile::encodeName(part.fileName()).constData(),
                    QFile::encodeName(target.absoluteFilePath()).constData()) != 0)
        return fail(error, QStringLiteral("Impossible d'écrire %1 : %2")
                               .arg(file, QString::fromLocal8Bit(std::strerror(errno))));
    part.setAutoRemove(false);
    *proved = copy;
    return true;
}

bool recordProved(const db::ConnectionParams& params, const QString& file, const Contents& proved,
                  bool* recorded, QString* error) {
    *recorded = false;
    // Quiet like the backup: no workstation row comes and goes for it.
    RawAttachment attachment;
    QVariantList table;
    if (!attachment.open(params, RawAttachment::Mode::Load, error) ||
        !attachment.column(BackupQueries::journalExists(), &table, error))
        return false;
    if (table.value(0).toLongLong() == 0)
        return true;
    if (!attachment.execute(BackupQueries::recordProved(file, proved.totalRows()), error) ||
        !attachment.commit(error))
        return false;
    *recorded = true;
    return true;
}

bool restore(const QString& file, const db::ConnectionParams& params, bool replace,
             Contents* restored, QString* error) {
    if (!QFileInfo(file).isFile())
        return fail(error, QStringLiteral("Le fichier %1 n'existe pas").arg(file));
    const QString name = db::connectionString(params);
    Presence found = Presence::Missing;
    if (!presence(params, &found, error) || !refuseOverwrite(found, replace, name, error))
        return false;

    if (!isEmbedded(params)) {
        // The server drops the old database only when nobody is attached, or refuses.
        const QString mode = found == Presence::Free ? "-rep" : "-c";
        return runGbak({mode, file, name}, params, error) && readContents(params, restored, error);
    }

    // Into a fresh file first: gbak replacing a file that another program holds wrecks it
    // before it finds the lock taken, and a restore that fails must leave the old one whole.
    const QFileInfo target(params.database);
    if (!target.dir().exists())
        return fail(error, QStringLiteral("Le dossier %1 n'existe pas").arg(target.dir().path()));
    QTemporaryDir work(target.dir().filePath(".vireon-restauration-XXXXXX"));
    if (!work.isValid())
        return fail(error, QStringLiteral("Impossible d'écrire dans %1").arg(target.dir().path()));
    db::ConnectionParams fresh = params;
    fresh.database = work.filePath(target.fileName());
    if (!runGbak({"-c", file, fresh.database}, fresh, error) ||
        !readContents(fresh, restored, error))
        return false;

    // Someone may have opened the old one meanwhile.
    if (!presence(params, &found, error) || !refuseOverwrite(found, replace, name, error))
        return false;
    return takePlace(fresh.database, params.database, found == Presence::Free, error);
}

} // namespace Backup
