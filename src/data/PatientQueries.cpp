#include "data/PatientQueries.h"

#include "common/Text.h"
#include "db/Connection.h"
#include "db/DataSet.h"
#include "db/Sql.h"

#include <QDate>
#include <QLocale>
#include <QRegularExpression>

#include <algorithm>
#include <string_view>

namespace PatientQueries {

namespace {

const char* const kAllPatients = "Select * from tb_patient";
const char* const kMergeTotals = "execute procedure p_totaux_patient_tasser";
const char* const kNoPatient = "Select * from tb_patient p where 1 = 0";

// Widths of TB_PATIENT's searched columns: a longer text cannot begin or equal any value,
// and the server would refuse it as a parameter.
constexpr int kNameWidth = 30;
// NOM_RECHERCHE: a folded name can be twice as long (Œ -> OE).
constexpr int kSearchFormWidth = 60;
constexpr int kFirstNameWidth = 50;
constexpr int kNumberWidth = 12;
// Wide enough for any pattern that can still match (see search): every letter of the widest
// search form with a wildcard on each side.
constexpr int kPatternWidth = 2 * kSearchFormWidth + 1;
// A filter cell's text beyond this cannot begin any shown value.
constexpr int kFilterWidth = 255;

} // namespace

db::Statement all() {
    // The database keeps the count per block of a thousand registration numbers
    // (TB_TOTAUX_PATIENT): the patients before a number are the blocks before its own, and
    // those of its block below it, read through the number's index.
    return {kAllPatients,
            {},
            false,
            "SELECT COALESCE(SUM(NOMBRE), 0) FROM TB_TOTAUX_PATIENT",
            "CODE_PATIENT_INT",
            "SELECT (SELECT COALESCE(SUM(NOMBRE), 0) FROM TB_TOTAUX_PATIENT WHERE TRANCHE < "
            "CAST(:ord_0 AS INTEGER) / 1000) + (SELECT COUNT(*) FROM TB_PATIENT WHERE "
            "CODE_PATIENT_INT >= CAST(:ord_0 AS INTEGER) / 1000 * 1000 AND CODE_PATIENT_INT < "
            ":ord_0) FROM RDB$DATABASE"};
}

bool mergePatientTotals(db::Connection* connection, QString* error) {
    return connection->transact([&] { return connection->exec(kMergeTotals, {}, error); }, error);
}

bool mergePatientTotals(QSqlDatabase db, QString* error) {
    if (!db.transaction()) {
        *error = db::errorText(db.lastError());
        return false;
    }
    if (!db::exec(db, kMergeTotals, {}, error)) {
        db.rollback();
        return false;
    }
    if (!db.commit()) {
        *error = db::errorText(db.lastError());
        return false;
    }
    return true;
}

QString searchForm(const QString& name) {
    // The accented capitals the trigger replaces, in its order, and only those.
    struct Fold {
        std::u16string_view from;
        std::u16string_view to;
    };
    static constexpr Fold kFolds[] = {
        {u"ÀÂÄÁÃÅ", u"A"}, {u"Æ", u"AE"},    {u"Ç", u"C"},  {u"ÉÈÊË", u"E"}, {u"ÎÏÍÌ", u"I"},
        {u"Ñ", u"N"},      {u"ÔÖÓÒÕ", u"O"}, {u"Œ", u"OE"}, {u"ÙÛÜÚ", u"U"}, {u"ŸÝ", u"Y"},
    };
    QString folded;
    folded.reserve(name.size());
    for (const QChar c : name) {
        // Letter by letter, as the server's UPPER maps them: one letter to one.
        const char16_t upper = c.toUpper().unicode();
        const auto fold = std::find_if(std::begin(kFolds), std::end(kFolds), [&](const Fold& f) {
            return f.from.find(upper) != std::u16string_view::npos;
        });
        if (fold == std::end(kFolds))
            folded += QChar(upper);
        else
            folded += QStringView(fold->to);
    }
    return folded;
}

db::Statement search(SearchField field, const QString& text) {
    if (text.isEmpty())
        return all();
    const bool byName = field == SearchField::Name;
    const QString column = byName ? "p.NOM_RECHERCHE" : "p.NUM_SECURITE_SOCIAL";
    const int width = byName ? kSearchFormWidth : kNumberWidth;
    const QString select = "Select * from tb_patient p where ";
    const QString typed = byName ? searchForm(text) : text;

    static const QRegularExpression wildcards("[%_]");
    const qsizetype wildcard = typed.indexOf(wildcards);
    if (wildcard < 0) {
        // Comparisons are exact, trailing blanks included, so a longer text begins nothing.
        if (db::characterCount(typed) > width)
            return {kNoPatient, {}};
        return {select + column + " starting with :t", {{"t", typed}}};
    }

    // A pattern that can still match fits kPatternWidth.
    QString pattern;
    if (!db::prefixPattern(typed, width, &pattern))
        return {kNoPatient, {}};
    const QString prefix = typed.left(wildcard);
    const QString like =
        QStringLiteral("%1 like cast(:pat as varchar(%2))").arg(column).arg(kPatternWidth);
    if (prefix.isEmpty())
        return {select + like, {{"pat", pattern}}};
    return {select +
                QStringLiteral("%1 starting with cast(:pre as varchar(%2)) and ")
                    .arg(column)
                    .arg(width) +
                like,
            {{"pat", pattern}, {"pre", prefix}}};
}

db::Statement byInitial(QChar letter) {
    const QString initial = searchForm(QString(letter)).left(1);
    if (initial.isEmpty())
        return all();
    return {"Select * from tb_patient p where p.INITIALE_NOM = :l", {{"l", initial}}};
}

db::Statement exactNames(const QString& nom, const QString& prenom) {
    const QString name = Text::trimmed(nom);
    const QString firstName = Text::trimmed(prenom);
    if (db::characterCount(name) > kNameWidth || db::characterCount(firstName) > kFirstNameWidth)
        return {"Select * from tb_patient where 1 = 0", {}};
    return {"Select * from tb_patient\n where nom_patient=:n and prenom_patient=:p",
            {{"n", name}, {"p", firstName}}};
}

db::Statement codesByNamePrefixes(const QString& nom, const QString& prenom, const QString& order) {
    return {"select CODE_PATIENT from TB_PATIENT\n"
            "where NOM_PATIENT starting with :n and PRENOM_PATIENT starting with :p\n"
            "order by " +
                (order.isEmpty() ? QStringLiteral("CODE_PATIENT_INT") : order),
            {{"n", nom}, {"p", prenom}}};
}

db::Statement filtered(const db::DataSet& patients, const QMap<QString, QString>& cells) {
    QString base = patients.sql().trimmed();
    if (base.isEmpty())
        base = "SELECT * FROM TB_PATIENT";
    while (base.endsWith(';'))
        base = base.chopped(1).trimmed();
    QVariantMap params;
    static const QRegularExpression parameter(R"(:(\w+))");
    for (auto it = parameter.globalMatch(base); it.hasNext();) {
        const QString name = it.next().captured(1);
        params[name] = patients.param(name);
    }
    QStringList conditions;
    int n = 0;
    for (auto it = cells.cbegin(); it != cells.cend(); ++it) {
        const QString name = QStringLiteral("filter_%1").arg(n++);
        const QString& text = it.value();
        if (it.key() == "DATE_NAISSANCE") {
            const QDate date = QLocale().toDate(text, QLocale::ShortFormat);
            conditions << (date.isValid() ? "F.DATE_NAISSANCE = :" + name : "1 = 0");
            params[name] = date;
        } else if (it.key() == "AGE") {
            bool ok = false;
            const int age = text.toInt(&ok);
            conditions << (ok ? "F.AGE = :" + name : "1 = 0");
            params[name] = age;
        } else if (db::characterCount(text) > kFilterWidth) {
            conditions << "1 = 0";
        } else {
            conditions << QStringLiteral(
                              "upper(F.%1) starting with upper(cast(:%2 as varchar(%3)))")
                              .arg(it.key(), name)
                              .arg(kFilterWidth);
            params[name] = text;
        }
    }
    return {"SELECT * FROM (" + base + ") F WHERE " + conditions.join(" AND "), params};
}

} // namespace PatientQueries
