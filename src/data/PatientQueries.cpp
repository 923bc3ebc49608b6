#include "data/PatientQueries.h"

#include "common/Text.h"
#include "db/DataSet.h"
#include "db/Sql.h"

#include <QDate>
#include <QLocale>
#include <QRegularExpression>

namespace PatientQueries {

namespace {

const char* const kAllPatients = "Select * from tb_patient";
const char* const kNoPatient = "Select * from tb_patient p where 1 = 0";

// Widths of TB_PATIENT's searched columns: a longer text cannot begin or equal any value,
// and the server would refuse it as a parameter.
constexpr int kNameWidth = 30;
constexpr int kFirstNameWidth = 50;
constexpr int kNumberWidth = 12;
// Wide enough for any pattern that can still match (see search).
constexpr int kPatternWidth = 100;
// A filter cell's text beyond this cannot begin any shown value.
constexpr int kFilterWidth = 255;

} // namespace

db::Statement all() {
    return {kAllPatients, {}};
}

db::Statement search(SearchField field, const QString& text) {
    if (text.isEmpty())
        return all();
    const bool byName = field == SearchField::Name;
    const QString column = byName ? "p.NOM_PATIENT" : "p.NUM_SECURITE_SOCIAL";
    const int width = byName ? kNameWidth : kNumberWidth;
    const QString select = "Select * from tb_patient p where ";

    static const QRegularExpression wildcards("[%_]");
    const qsizetype wildcard = text.indexOf(wildcards);
    if (wildcard < 0) {
        // Comparisons are exact, trailing blanks included, so a longer text begins nothing.
        if (db::characterCount(text) > width)
            return {kNoPatient, {}};
        if (!byName)
            return {select + column + " starting with :t", {{"t", text}}};
        return {select + QStringLiteral("(%1 starting with :t or %1 starting with "
                                        "upper(cast(:tu as varchar(%2))))")
                             .arg(column)
                             .arg(width),
                {{"t", text}, {"tu", text}}};
    }

    // A pattern that can still match fits kPatternWidth.
    QString pattern;
    if (!db::prefixPattern(text, width, &pattern))
        return {kNoPatient, {}};
    const QString prefix = text.left(wildcard);
    const QString like = QStringLiteral("%1 like %3(cast(:%2 as varchar(%4)))");
    const QString starting = QStringLiteral("%1 starting with %3(cast(:%2 as varchar(%4)))");
    const auto condition = [&](const char* upper, const char* suffix) {
        const QString pat = QStringLiteral("pat") + suffix;
        const QString condition = like.arg(column, pat, upper).arg(kPatternWidth);
        if (prefix.isEmpty())
            return condition;
        const QString pre = QStringLiteral("pre") + suffix;
        return '(' + starting.arg(column, pre, upper).arg(width) + " and " + condition + ')';
    };
    QVariantMap params{{"pat", pattern}};
    if (!prefix.isEmpty())
        params["pre"] = prefix;
    if (!byName)
        return {select + condition("", ""), params};
    params["patu"] = pattern;
    if (!prefix.isEmpty())
        params["preu"] = prefix;
    return {select + '(' + condition("", "") + " or " + condition("upper", "u") + ')', params};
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
