#pragma once

#include "db/Connection.h"

#include <QString>
#include <QVariantList>

#include <ibase.h>

// An attachment through the client library itself, asking that no database trigger run: the
// practice's ON CONNECT trigger writes a row and moves a generator at every attachment, so a
// reader that fired it would find every database differ from its copy. Qt's driver cannot
// ask for that. Only the database's owner and the server's administrator may.
class RawAttachment {
public:
    enum class Mode {
        // One read-only snapshot, so that everything read belongs together.
        Snapshot,
        // Writes, without the undo log a bulk load has no use for.
        Load,
    };

    RawAttachment() = default;
    RawAttachment(const RawAttachment&) = delete;
    RawAttachment& operator=(const RawAttachment&) = delete;
    ~RawAttachment();

    bool open(const db::ConnectionParams& params, Mode mode, QString* error);

    // The single column of every row: trimmed texts or integers.
    bool column(const QString& sql, QVariantList* values, QString* error);
    bool execute(const QString& sql, QString* error);
    // Commits the work so far; the next statement runs in a new transaction.
    bool commit(QString* error);

    isc_db_handle* database() { return &handle_; }
    isc_tr_handle* transaction() { return &transaction_; }

    // Firebird's words for a failed call.
    static bool failed(const ISC_STATUS* status, QString* error);

private:
    bool begin(QString* error);

    isc_db_handle handle_ = 0;
    isc_tr_handle transaction_ = 0;
    Mode mode_ = Mode::Snapshot;
};
