/*
 * Moves a practice database into a new one created by the server's administrator, which then takes
 * the old one's name. run checks that nobody else is attached, saves the original, creates an
 * empty database beside it and gives it the schema. copyDatabase then fills it through two
 * no-trigger attachments: tables in foreign-key order, triggers switched off, raw column buffers
 * shared between a select and an insert, and finally the generators. The contents are compared
 * again after each step. The original is dropped only once the copy matches, and the copy's backup
 * is restored under the original's name.
 */
#include "admin/Takeover.h"

#include "admin/RawAttachment.h"
#include "data/AdminQueries.h"
#include "data/BackupQueries.h"
#include "data/PracticeSchema.h"
#include "data/TakeoverQueries.h"
#include "db/FirebirdFile.h"

#include <QDir>
#include <QFileInfo>
#include <QMap>
#include <QSet>
#include <QTemporaryDir>
#include <QUuid>

#include <memory>
#include <vector>

namespace Takeover {

namespace {

// Returns false so that it can close a chain of checks joined by || or &&.
bool fail(QString* error, const QString& text) {
    *error = text;
    return false;
}

QStringList texts(const QVariantList& values) {
    QStringList list;
    for (const QVariant& value : values)
        list << value.toString();
    return list;
}

bool userTables(RawAttachment& attachment, QStringList* tables, QString* error) {
    QVariantList names;
    if (!attachment.column(BackupQueries::userTables(), &names, error))
        return false;
    *tables = texts(names);
    return true;
}

// Parents before children, so that every foreign key finds its row; a table referring to
// itself is left to its own order.
bool inKeyOrder(RawAttachment& attachment, const QStringList& tables, QStringList* ordered,
                QString* error) {
    QVariantList links;
    if (!attachment.column(TakeoverQueries::foreignKeyLinks(), &links, error))
        return false;
    QMap<QString, QSet<QString>> parents;
    // Each value is a "child|parent" pair; a table's link to itself is dropped so that it never
    // waits on itself.
    for (const QString& link : texts(links)) {
        const QString child = link.section('|', 0, 0);
        const QString parent = link.section('|', 1, 1);
        if (child != parent)
            parents[child].insert(parent);
    }
    ordered->clear();
    QStringList left = tables;
    // Each pass takes every table whose parents are already placed. For example, with A referring
    // to B and B to C, in the order A, B, C: the first pass places C, the second B, the third A.
    while (!left.isEmpty()) {
        const int before = left.size();
        for (auto it = left.begin(); it != left.end();) {
            bool ready = true;
            for (const QString& parent : parents.value(*it))
                ready = ready && (ordered->contains(parent) || !tables.contains(parent));
            if (ready) {
                ordered->append(*it);
                it = left.erase(it);
            } else {
                ++it;
            }
        }
        // A pass that places nothing means the remaining tables wait on one another.
        if (left.size() == before)
            return fail(error, QStringLiteral("Les clés étrangères des tables %1 forment un "
                                              "cercle : ordre de copie introuvable")
                                   .arg(left.join(", ")));
    }
    return true;
}

// The stored columns, in their order; computed ones are the database's to work out.
bool storedColumns(RawAttachment& attachment, const QString& table, QStringList* columns,
                   QString* error) {
    QVariantList names;
    if (!attachment.column(TakeoverQueries::storedColumns(table), &names, error))
        return false;
    *columns = texts(names);
    return true;
}

// Owns one statement handle and drops it when it goes out of scope, so every early return frees
// it.
class Statement {
public:
    explicit Statement(isc_db_handle* database)
        : database_(database) {}
    ~Statement() {
        ISC_STATUS_ARRAY ignored{};
        if (handle_)
            isc_dsql_free_statement(ignored, &handle_, DSQL_drop);
    }
    bool prepare(isc_tr_handle* transaction, const QString& sql, XSQLDA* out, QString* error) {
        ISC_STATUS_ARRAY status{};
        const QByteArray text = sql.toUtf8();
        if (isc_dsql_allocate_statement(status, database_, &handle_) ||
            isc_dsql_prepare(status, transaction, &handle_, 0, text.constData(), SQL_DIALECT_V6,
                             out))
            return RawAttachment::failed(status, error);
        return true;
    }
    isc_stmt_handle* handle() { return &handle_; }

private:
    isc_db_handle* database_;
    isc_stmt_handle handle_ = 0;
};

// An XSQLDA with room for a given number of columns, kept alive by its byte vector; sqln is that
// capacity, while prepare or describe sets sqld to the number actually used.
struct Area {
    explicit Area(int columns)
        : bytes(XSQLDA_LENGTH(columns)) {
        descriptor()->version = SQLDA_VERSION1;
        descriptor()->sqln = static_cast<ISC_SHORT>(columns);
    }
    XSQLDA* descriptor() { return reinterpret_cast<XSQLDA*>(bytes.data()); }
    std::vector<char> bytes;
};

// The rows go across as Firebird hands them out: the insert's parameters point at the
// select's buffers, so no value passes through a conversion.
bool copyTable(RawAttachment& from, RawAttachment& to, const QString& table,
               const QStringList& columns, const std::function<void()>& tick, QString* error) {
    const int count = static_cast<int>(columns.size());
    Area out(count);
    Statement select(from.database());
    if (!select.prepare(from.transaction(), TakeoverQueries::selectRows(table, columns),
                        out.descriptor(), error))
        return false;
    Area in(count);
    Statement insert(to.database());
    ISC_STATUS_ARRAY status{};
    if (!insert.prepare(to.transaction(), TakeoverQueries::insertRow(table, columns), nullptr,
                        error))
        return false;
    if (isc_dsql_describe_bind(status, insert.handle(), SQLDA_VERSION1, in.descriptor()))
        return RawAttachment::failed(status, error);
    // sqld holds the statement's real column count, from the select's prepare and from the
    // insert's describe.
    if (out.descriptor()->sqld != count || in.descriptor()->sqld != count)
        return fail(error, QStringLiteral("La table %1 n'a pas les mêmes colonnes dans les deux "
                                          "bases")
                               .arg(table));

    std::vector<std::unique_ptr<char[]>> buffers;
    std::vector<short> nulls(static_cast<size_t>(count), 0);
    for (int i = 0; i < count; ++i) {
        XSQLVAR& source = out.descriptor()->sqlvar[i];
        XSQLVAR& target = in.descriptor()->sqlvar[i];
        // Masking off the low bit drops the flag that marks a nullable column, leaving the bare
        // type.
        const int type = source.sqltype & ~1;
        if (type == SQL_BLOB || type == SQL_ARRAY)
            return fail(error, QStringLiteral("La colonne %1.%2 est un BLOB : la copie n'en "
                                              "connaît pas")
                                   .arg(table, columns.at(i)));
        // The insert reads straight from the select's buffers, so each pair of columns must have
        // the same type, length and scale.
        if (type != (target.sqltype & ~1) || source.sqllen != target.sqllen ||
            source.sqlscale != target.sqlscale)
            return fail(error, QStringLiteral("La colonne %1.%2 n'a pas le même type dans les "
                                              "deux bases")
                                   .arg(table, columns.at(i)));
        // A VARYING value holds a two-byte length ahead of its text; a column with sqllen 160 gets
        // a 162-byte buffer.
        const size_t size = static_cast<size_t>(source.sqllen) + (type == SQL_VARYING ? 2 : 0);
        buffers.emplace_back(new char[size]());
        source.sqldata = buffers.back().get();
        source.sqlind = &nulls[static_cast<size_t>(i)];
        // Marking every parameter nullable makes the insert read the shared indicator, so a NULL
        // fetched by the select is inserted as NULL.
        target.sqltype = static_cast<ISC_SHORT>(type | 1);
        target.sqldata = source.sqldata;
        target.sqlind = source.sqlind;
    }

    if (isc_dsql_execute(status, from.transaction(), select.handle(), SQLDA_VERSION1, nullptr))
        return RawAttachment::failed(status, error);
    for (;;) {
        // A column that cannot be null leaves its indicator alone.
        std::fill(nulls.begin(), nulls.end(), 0);
        const ISC_STATUS fetched =
            isc_dsql_fetch(status, select.handle(), SQLDA_VERSION1, out.descriptor());
        // Status 100 means the select has no rows left.
        if (fetched == 100)
            break;
        if (fetched != 0)
            return RawAttachment::failed(status, error);
        if (isc_dsql_execute(status, to.transaction(), insert.handle(), SQLDA_VERSION1,
                             in.descriptor()))
            return RawAttachment::failed(status, error);
        // One call for each row inserted, which drives the progress count.
        tick();
    }
    return true;
}

// Moves each generator of the copy to the source's value.
bool copyGenerators(RawAttachment& from, RawAttachment& to, QString* error) {
    QVariantList names;
    if (!from.column(BackupQueries::userGenerators(), &names, error))
        return false;
    // The value is moved by the difference: a source at 120 and a copy at 3 move the copy's
    // generator by 117.
    for (const QString& generator : texts(names)) {
        QVariantList wanted;
        QVariantList current;
        QVariantList moved;
        if (!from.column(BackupQueries::generatorValue(generator), &wanted, error) ||
            !to.column(BackupQueries::generatorValue(generator), &current, error) ||
            !to.column(BackupQueries::generatorValue(generator, wanted.value(0).toLongLong() -
                                                                    current.value(0).toLongLong()),
                       &moved, error))
            return false;
    }
    return true;
}

// The table triggers that are active, to be switched off and on around the copy. Each switch
// is committed on its own: Firebird applies DDL at commit.
bool activeTableTriggers(RawAttachment& attachment, QStringList* names, QString* error) {
    QVariantList found;
    if (!attachment.column(TakeoverQueries::activeTableTriggers(), &found, error))
        return false;
    *names = texts(found);
    return true;
}

bool switchTriggers(RawAttachment& attachment, const QStringList& names, bool active,
                    QString* error) {
    // Stops at the first failure; the triggers switched before it stay as they were left.
    for (const QString& name : names)
        if (!attachment.execute(TakeoverQueries::switchTrigger(name, active), error) ||
            !attachment.commit(error))
            return false;
    return true;
}

} // namespace

bool copyDatabase(const db::ConnectionParams& from, const db::ConnectionParams& to,
                  const Progress& progress, QString* error) {
    RawAttachment source;
    RawAttachment target;
    // The source is read in one snapshot, so the row counts and the rows copied afterwards come
    // from the same moment.
    if (!source.open(from, RawAttachment::Mode::Snapshot, error) ||
        !target.open(to, RawAttachment::Mode::Load, error))
        return false;
    QStringList sourceTables;
    QStringList tables;
    QStringList ordered;
    // The order comes from the target's foreign keys, which is safe because the target's table
    // list must equal the source's.
    if (!userTables(source, &sourceTables, error) || !userTables(target, &tables, error) ||
        !inKeyOrder(target, tables, &ordered, error))
        return false;
    // The lists are compared element by element, so the same names are required in the same order.
    if (sourceTables != tables)
        return fail(error, QStringLiteral("Les deux bases n'ont pas les mêmes tables"));

    qint64 total = 0;
    QMap<QString, QStringList> columns;
    for (const QString& table : std::as_const(ordered)) {
        QStringList sourceColumns;
        QVariantList rows;
        // The target's columns name the columns of both the select and the insert, so the source's
        // are compared only as a set, and their order may differ.
        if (!storedColumns(target, table, &columns[table], error) ||
            !storedColumns(source, table, &sourceColumns, error) ||
            !source.column(BackupQueries::rowCount(table), &rows, error))
            return false;
        if (QSet<QString>(sourceColumns.begin(), sourceColumns.end()) !=
            QSet<QString>(columns[table].begin(), columns[table].end()))
            return fail(error, QStringLiteral("La table %1 n'a pas les mêmes colonnes dans les "
                                              "deux bases")
                                   .arg(table));
        // The total comes from the source's row counts; it is the second figure that progress
        // reports.
        total += rows.value(0).toLongLong();
    }

    // The copy is the original row for row: no trigger may add a row (the payments journal
    // would journal every bill again) nor fill in a column.
    QStringList triggers;
    if (!activeTableTriggers(target, &triggers, error) ||
        !switchTriggers(target, triggers, false, error))
        return false;
    // The new database's own first rows (profiles, areas, versions) give way to the source's.
    for (auto it = ordered.crbegin(); it != ordered.crend(); ++it)
        if (!target.execute(TakeoverQueries::deleteRows(*it), error))
            return false;
    qint64 done = 0;
    // A report every 5000 rows: a copy of 12,345 rows reports at 5000 and 10,000, and the final
    // call below reports 12,345.
    auto tick = [&done, total, &progress] {
        if (++done % 5000 == 0 && progress)
            progress(done, total);
    };
    for (const QString& table : std::as_const(ordered))
        if (!copyTable(source, target, table, columns[table], tick, error))
            return false;
    if (progress)
        progress(done, total);
    // The generators and all the rows are committed together, and only then are the triggers
    // switched back on, each in its own commit.
    return copyGenerators(source, target, error) && target.commit(error) &&
           switchTriggers(target, triggers, true, error);
}

namespace {

// Reads the database's contents afresh and fails with the message given in changed when they no
// longer equal expected.
bool sameAs(const Backup::Contents& expected, const db::ConnectionParams& params,
            const QString& changed, QString* error) {
    Backup::Contents now;
    if (!Backup::readContents(params, &now, error))
        return false;
    if (now != expected)
        return fail(error, changed);
    return true;
}

// The database's own path on the server, and whether anyone else has it open.
bool inspect(const db::ConnectionParams& admin, QString* serverPath, QString* error) {
    // A fresh UUID as the connection's name keeps it from clashing with any other open connection.
    db::Connection connection(QUuid::createUuid().toString());
    connection.setServer(admin.server);
    connection.setDatabase(admin.database);
    connection.setLogin(admin.user, admin.password);
    if (!connection.open())
        return fail(error, connection.lastError());
    int others = 0;
    if (!AdminQueries::databasePath(&connection, serverPath, error) ||
        !AdminQueries::otherAttachments(&connection, &others, error))
        return false;
    if (others > 0)
        return fail(error, QStringLiteral("La base est ouverte par %1 autre(s) connexion(s) : "
                                          "fermez Vireon sur chaque poste avant la reprise")
                               .arg(others));
    return true;
}

} // namespace

bool run(const db::ConnectionParams& owner, const db::ConnectionParams& admin,
         const QString& safetyBackup, const Progress& progress, Backup::Contents* moved,
         QString* error) {
    // An empty server means a local file, which this procedure does not handle.
    if (admin.server.trimmed().isEmpty())
        return fail(error, QStringLiteral("La reprise ne concerne qu'une base servie"));
    QString serverPath;
    if (!inspect(owner, &serverPath, error))
        return false;
    Backup::Contents saved;
    // saved records the original's contents, and every later comparison is made against it.
    if (!Backup::backup(owner, safetyBackup, &saved, error))
        return false;

    // Beside the database on the server, whose disks may not be ours to name otherwise.
    const int slash =
        static_cast<int>(std::max(serverPath.lastIndexOf('/'), serverPath.lastIndexOf('\\')));
    db::ConnectionParams fresh = admin;
    fresh.database = serverPath.left(slash + 1) + "vireon-reprise-" +
                     QUuid::createUuid().toString(QUuid::Id128).left(12) + ".fdb";
    if (!db::createDatabase(fresh, error))
        return false;
    const QString unchanged = QStringLiteral("La base a changé pendant la reprise : un poste "
                                             "s'y est connecté. Rien n'est remplacé ; "
                                             "fermez Vireon partout et relancez");
    // The interim backup sits in a temporary directory beside the safety backup, and both are
    // removed when work goes out of scope.
    QTemporaryDir work(QFileInfo(safetyBackup).absoluteDir().filePath(".vireon-reprise-XXXXXX"));
    const QString interim = work.filePath("reprise.fbk");
    Backup::Contents copied;
    bool ok = work.isValid() || fail(error, QStringLiteral("Impossible d'écrire dans %1")
                                                .arg(QFileInfo(safetyBackup).absolutePath()));
    if (ok) {
        db::Connection connection(QUuid::createUuid().toString());
        connection.setServer(fresh.server);
        connection.setDatabase(fresh.database);
        connection.setLogin(fresh.user, fresh.password);
        // The upgrade gives the empty database the practice's tables, so copyDatabase finds the
        // same tables and columns on both sides.
        ok = (connection.open() || fail(error, connection.lastError())) &&
             PracticeSchema::upgrade(connection.handle(), error);
    }
    // The original first: a copy that differs because the original moved is the original's
    // news.
    ok = ok && copyDatabase(owner, fresh, progress, error) &&
         sameAs(saved, owner, unchanged, error) &&
         sameAs(saved, fresh, QStringLiteral("La copie ne restitue pas la base"), error) &&
         Backup::backup(fresh, interim, &copied, error);
    // The new database is dropped whether or not the copy succeeded; on success its contents are
    // already in the interim backup.
    QString ignored;
    db::dropDatabase(fresh, &ignored);
    // The last moment at which the original can be kept as it is. Its owner drops it (the
    // server refuses while anyone is attached); the administrator's copy, restored by him
    // under its name, is his.
    if (!ok || !sameAs(saved, owner, unchanged, error) || !db::dropDatabase(owner, error))
        return false;
    Backup::Contents restored;
    // The interim backup is restored with the administrator's parameters, under the original's
    // name.
    const bool restoredOk = Backup::restore(interim, admin, false, &restored, error);
    // A failed restore has already set its own error; either way, the message then says how to
    // bring the original back from the safety backup.
    if (!restoredOk || restored != saved) {
        if (restoredOk)
            *error = QStringLiteral("La base reprise ne restitue pas l'ancienne");
        *error += QStringLiteral(" ; l'ancienne est sauvegardée dans %1 : vireon-admin restore "
                                 "%1 %2 la rétablit")
                      .arg(QFileInfo(safetyBackup).absoluteFilePath(), db::connectionString(admin));
        return false;
    }
    *moved = restored;
    return true;
}

} // namespace Takeover
