/*
 * Wraps the Firebird client calls for one database attachment that always has a transaction open.
 * open attaches with UTF-8 text and database triggers disabled, then starts the first transaction.
 * commit ends it and starts the next, in the mode chosen at open. column and execute run
 * statements inside that current transaction, and the destructor rolls back whatever was not
 * committed.
 */
#include "admin/RawAttachment.h"

#include "db/FirebirdFile.h"

#include <vector>

RawAttachment::~RawAttachment() {
    // Rolls back uncommitted work before detaching, because a database cannot be detached while
    // one of its transactions is still open.
    ISC_STATUS_ARRAY status{};
    if (transaction_)
        isc_rollback_transaction(status, &transaction_);
    if (handle_)
        isc_detach_database(status, &handle_);
}

bool RawAttachment::open(const db::ConnectionParams& params, Mode mode, QString* error) {
    mode_ = mode;
    std::vector<char> dpb = db::loginBlock(params);
    // Each parameter is a tag, one length byte and the value, appended after the login block.
    auto add = [&dpb](char tag, const QByteArray& value) {
        dpb.push_back(tag);
        dpb.push_back(static_cast<char>(value.size()));
        dpb.insert(dpb.end(), value.begin(), value.end());
    };
    // UTF-8 as the connection's character set is what lets column decode every text with fromUtf8.
    add(isc_dpb_lc_ctype, "UTF8");
    add(isc_dpb_no_db_triggers, QByteArray(1, 1));
    const QByteArray path = db::connectionString(params).toUtf8();
    ISC_STATUS_ARRAY status{};
    if (isc_attach_database(status, 0, path.constData(), &handle_, static_cast<short>(dpb.size()),
                            dpb.data()))
        return failed(status, error);
    return begin(error);
}

bool RawAttachment::begin(QString* error) {
    // Snapshot is a read-only concurrency transaction, so every read sees the database as it stood
    // at its start; Load writes without an undo log.
    static const char snapshot[] = {isc_tpb_version3, isc_tpb_concurrency, isc_tpb_read,
                                    isc_tpb_wait};
    static const char load[] = {isc_tpb_version3, isc_tpb_concurrency, isc_tpb_write, isc_tpb_wait,
                                isc_tpb_no_auto_undo};
    const bool reading = mode_ == Mode::Snapshot;
    ISC_STATUS_ARRAY status{};
    if (isc_start_transaction(status, &transaction_, 1, &handle_,
                              static_cast<unsigned short>(reading ? sizeof snapshot : sizeof load),
                              reading ? snapshot : load))
        return failed(status, error);
    return true;
}

bool RawAttachment::commit(QString* error) {
    ISC_STATUS_ARRAY status{};
    if (isc_commit_transaction(status, &transaction_))
        return failed(status, error);
    // Starts the next transaction straight away, so the attachment is never left without one
    // between statements.
    return begin(error);
}

bool RawAttachment::execute(const QString& sql, QString* error) {
    const QByteArray text = sql.toUtf8();
    ISC_STATUS_ARRAY status{};
    if (isc_dsql_execute_immediate(status, &handle_, &transaction_, 0, text.constData(),
                                   SQL_DIALECT_V6, nullptr))
        return failed(status, error);
    return true;
}

bool RawAttachment::column(const QString& sql, QVariantList* values, QString* error) {
    error->clear();
    ISC_STATUS_ARRAY status{};
    isc_stmt_handle statement = 0;
    if (isc_dsql_allocate_statement(status, &handle_, &statement))
        return failed(status, error);
    // A descriptor with room for one column; prepare fills in its type and length.
    std::vector<char> area(XSQLDA_LENGTH(1));
    auto* row = reinterpret_cast<XSQLDA*>(area.data());
    row->version = SQLDA_VERSION1;
    row->sqln = 1;
    const QByteArray text = sql.toUtf8();
    bool ok = !isc_dsql_prepare(status, &transaction_, &statement, 0, text.constData(),
                                SQL_DIALECT_V6, row);
    XSQLVAR& var = row->sqlvar[0];
    const int type = var.sqltype & ~1;
    // The extra short leaves room for the length prefix that a VARYING value carries ahead of its
    // text.
    std::vector<char> data(static_cast<size_t>(var.sqllen) + sizeof(short));
    short null = 0;
    var.sqldata = data.data();
    var.sqlind = &null;
    // sqld is the number of columns the statement returns, so anything but exactly one refuses the
    // query.
    ok = ok && row->sqld == 1 &&
         !isc_dsql_execute(status, &transaction_, &statement, SQL_DIALECT_V6, nullptr);
    ISC_STATUS fetched = 0;
    // A fetch returns 0 for each row and 100 once the rows run out; any other status ends the loop
    // with ok still true, and the check after the loop catches it.
    while (ok && (fetched = isc_dsql_fetch(status, &statement, SQL_DIALECT_V6, row)) == 0) {
        const char* at = data.data();
        if (null < 0)
            *values << QVariant();
        else if (type == SQL_TEXT)
            *values << QString::fromUtf8(at, var.sqllen).trimmed();
        else if (type == SQL_VARYING)
            *values << QString::fromUtf8(at + sizeof(short), *reinterpret_cast<const short*>(at))
                           .trimmed();
        else if (type == SQL_INT64)
            *values << qint64(*reinterpret_cast<const ISC_INT64*>(at));
        else if (type == SQL_LONG)
            *values << qint64(*reinterpret_cast<const ISC_LONG*>(at));
        else if (type == SQL_SHORT)
            *values << qint64(*reinterpret_cast<const ISC_SHORT*>(at));
        else
            ok = false;
    }
    // Only reaching the end of the rows counts as success, so an error status from a fetch fails
    // here.
    ok = ok && fetched == 100;
    if (!ok && error->isEmpty())
        failed(status, error);
    ISC_STATUS_ARRAY ignored{};
    isc_dsql_free_statement(ignored, &statement, DSQL_drop);
    return ok;
}

bool RawAttachment::failed(const ISC_STATUS* status, QString* error) {
    *error = db::statusText(status);
    if (error->isEmpty())
        *error = QStringLiteral("Requête refusée");
    return false;
}
