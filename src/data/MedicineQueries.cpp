#include "data/MedicineQueries.h"

#include "db/Sql.h"

#include <QRegularExpression>

namespace MedicineQueries {

namespace {

const char* const kAll = "select NOM_COMMERCIAL, DCI from TB_DCI";
const char* const kNone = "select NOM_COMMERCIAL, DCI from TB_DCI where 1 = 0";

// Width of NOM_COMMERCIAL: a longer text begins no name, and the server would refuse it as a
// parameter.
constexpr int kNameWidth = 90;
// The longest pattern that can still match: every character but "%" takes one of the name's,
// and runs of "%" are folded into one.
constexpr int kPatternWidth = 2 * kNameWidth + 1;

} // namespace

db::Statement all() {
    return {kAll, {}};
}

db::Statement search(const QString& text) {
    if (text.isEmpty())
        return all();
    const QString select = QString(kAll) + " where ";
    static const QRegularExpression wildcards("[%_]");
    const qsizetype wildcard = text.indexOf(wildcards);
    if (wildcard < 0) {
        if (db::characterCount(text) > kNameWidth)
            return {kNone, {}};
        return {select + "NOM_COMMERCIAL starting with :t", {{"t", text}}};
    }

    QString pattern;
    if (!db::prefixPattern(text, kNameWidth, &pattern))
        return {kNone, {}};
    const QString like =
        QStringLiteral("NOM_COMMERCIAL like cast(:pat as varchar(%1))").arg(kPatternWidth);
    const QString prefix = text.left(wildcard);
    if (prefix.isEmpty())
        return {select + like, {{"pat", pattern}}};
    return {select + "(NOM_COMMERCIAL starting with :pre and " + like + ')',
            {{"pre", prefix}, {"pat", pattern}}};
}

} // namespace MedicineQueries
