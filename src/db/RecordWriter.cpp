#include "db/RecordWriter.h"

#include "common/Text.h"

#include "db/SelectBuilder.h"
#include "db/Sql.h"

namespace db {

bool RecordWriter::sameValue(const QVariant& a, const QVariant& b) {
    if (a.isNull() || b.isNull())
        return a.isNull() == b.isNull();
    return a == b;
}

QString RecordWriter::requiredFieldMessage(const QString& field) {
    return QStringLiteral("Le champ '%1' doit avoir une valeur").arg(field);
}

QString RecordWriter::tooLongMessage(const QString& field, int limit, qsizetype length) {
    return QStringLiteral("Le champ « %1 » ne peut pas dépasser %2 caractères : le texte en "
                          "compte %3, à raccourcir")
        .arg(fieldLabel(field))
        .arg(limit)
        .arg(length);
}

QString RecordWriter::conflictMessage() {
    return QStringLiteral("L'enregistrement a été modifié ou supprimé par un autre poste");
}

QString RecordWriter::nothingToStoreMessage() {
    return QStringLiteral("Aucune valeur à enregistrer");
}

void RecordWriter::startEdit(const Row& row) {
    buffer_ = row;
    buffer_.resize(columns_.size());
    original_ = buffer_;
}

void RecordWriter::startInsert() {
    buffer_.assign(columns_.size(), QVariant());
    original_.clear();
}

void RecordWriter::clear() {
    buffer_.clear();
    original_.clear();
}

bool RecordWriter::setValue(int column, const QVariant& value) {
    // An emptied text is no value, as the required-field rule sees it.
    QVariant stored = value;
    if (stored.typeId() == QMetaType::QString && stored.toString().isEmpty())
        stored = QVariant();
    if (sameValue(buffer_[column], stored) && buffer_[column].typeId() == stored.typeId())
        return false;
    buffer_[column] = stored;
    return true;
}

bool RecordWriter::checkRequired(QString* error) const {
    for (size_t c = 0; c < columns_.size(); ++c) {
        const Column& column = columns_[c];
        if (!column.required || column.computed || column.name == generatorField_ ||
            serverSupplied_.contains(column.name, Qt::CaseInsensitive))
            continue;
        if (buffer_[c].isNull()) {
            *error = requiredFieldMessage(column.name);
            return false;
        }
    }
    return true;
}

// Refused here rather than by the server, whose "string right truncation" names neither the
// field nor its width; the text stays in the record for the user to shorten.
bool RecordWriter::checkWidths(QString* error) const {
    for (size_t c = 0; c < columns_.size(); ++c) {
        if (buffer_[c].typeId() != QMetaType::QString || columns_[c].computed)
            continue;
        const TextWidth& width = columns_[c].width;
        const QString text = buffer_[c].toString();
        if (!width.fits(text)) {
            *error = tooLongMessage(columns_[c].name, width.length, width.count(text));
            return false;
        }
    }
    return true;
}

// No text is stored with control characters (a stray escape, a pasted tab): whatever window
// typed it, the database keeps what a person can read. Line breaks stay.
QStringList RecordWriter::dropControls() {
    QStringList changed;
    for (size_t c = 0; c < columns_.size(); ++c) {
        if (buffer_[c].typeId() != QMetaType::QString)
            continue;
        const QString text = buffer_[c].toString();
        const QString clean = Text::withoutControls(text, true);
        if (clean == text)
            continue;
        buffer_[c] = clean;
        changed << columns_[c].name;
    }
    return changed;
}

int RecordWriter::columnOf(const QString& field) const {
    for (size_t c = 0; c < columns_.size(); ++c)
        if (columns_[c].name.compare(field, Qt::CaseInsensitive) == 0)
            return static_cast<int>(c);
    return -1;
}

QStringList RecordWriter::storedFieldNames() const {
    QStringList names;
    for (const Column& column : columns_)
        if (!column.computed)
            names << column.name;
    return names;
}

QString RecordWriter::rowCondition(const Row& row, QVariantMap* params, bool* limitOne) const {
    // A table without a key: the row is the one with all the same values.
    const QStringList fields = keyFields_.isEmpty() ? storedFieldNames() : keyFields_;
    *limitOne = keyFields_.isEmpty();
    QVariantList values;
    for (const QString& field : fields)
        values << row[columnOf(field)];
    return equalityCondition(fields, values, "where_", params);
}

bool RecordWriter::insertStatement(const QString& table, Statement* statement,
                                   QString* error) const {
    QStringList names;
    QStringList placeholders;
    QVariantMap params;
    for (size_t c = 0; c < columns_.size(); ++c) {
        if (columns_[c].computed || buffer_[c].isNull())
            continue;
        const QString name = QStringLiteral("v_%1").arg(c);
        names << columns_[c].name;
        placeholders << ':' + name;
        params[name] = buffer_[c];
    }
    if (names.isEmpty()) {
        *error = nothingToStoreMessage();
        return false;
    }
    statement->sql = "INSERT INTO " + table + " (" + names.join(", ") + ") VALUES (" +
                     placeholders.join(", ") + ")";
    statement->params = params;
    return true;
}

Statement RecordWriter::updateStatement(const QString& table) const {
    QStringList assignments;
    QVariantMap params;
    QStringList changed;
    QVariantList readValues;
    for (size_t c = 0; c < columns_.size(); ++c) {
        if (columns_[c].computed || sameValue(buffer_[c], original_[c]))
            continue;
        const QString name = QStringLiteral("v_%1").arg(c);
        assignments << columns_[c].name + " = :" + name;
        params[name] = buffer_[c];
        changed << columns_[c].name;
        readValues << original_[c];
    }
    if (assignments.isEmpty())
        return {};
    bool limitOne = false;
    const QString where = rowCondition(original_, &params, &limitOne);
    // The row is updated only if the columns changed here still hold what was read: another
    // workstation's store in between is refused rather than overwritten, while its changes
    // to other columns of the row survive alongside these.
    const QString unchanged = equalityCondition(changed, readValues, "was_", &params);
    return {"UPDATE " + table + " SET " + assignments.join(", ") + " WHERE " + where + " AND " +
                unchanged + (limitOne ? " ROWS 1" : ""),
            params};
}

Statement RecordWriter::deleteStatement(const QString& table, const Row& row) const {
    QVariantMap params;
    bool limitOne = false;
    const QString where = rowCondition(row, &params, &limitOne);
    return {"DELETE FROM " + table + " WHERE " + where + (limitOne ? " ROWS 1" : ""), params};
}

} // namespace db
