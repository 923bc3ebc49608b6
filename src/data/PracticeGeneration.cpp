/*
 * Writes a generated practice's history by building Firebird EXECUTE BLOCK texts in which every
 * vocabulary list becomes a CASE expression keyed on a number, so the server spells out medicine
 * names, posologies and visit texts from the integers each call carries. The free functions read
 * what a plan needs (highest patient number, patient files, doctors, catalogue size) and extend
 * the medicine catalogue in one block. VisitWriter keeps a fixed head, which declares the local
 * procedure V and picks the cashier, plus one EXECUTE PROCEDURE per pending visit. add grows that
 * text until the next call would pass the size limit, flush runs and clears it, and every
 * hundredth committed block merges the payment totals. Visits added after the last flush are
 * written only by a further flush.
 */
#include "data/PracticeGeneration.h"

#include "data/PracticeVocabulary.h"
#include "db/Sql.h"

#include <QSqlQuery>
#include <QStringList>

namespace PracticeGeneration {

namespace V = PracticeVocabulary;

namespace {

// Firebird 3 takes a statement of 64 KB at most.
constexpr int kMaxStatement = 60000;

// "CASE key WHEN 0 THEN '...' ... END", the texts numbered from `first`. An empty text is
// left out, so that its number gives NULL, unless `keepEmpty` (a part of a longer text).
QString caseOf(const QString& key, const QStringList& texts, int first = 0,
               bool keepEmpty = false) {
    // The CASE has no ELSE, so a number with no WHEN yields NULL, and in a || chain one NULL part
    // makes the whole text NULL. That is why a part that may legitimately be empty, such as a
    // laboratory or a duration, is built with keepEmpty. `first` shifts the numbering for lists
    // whose number 0 means none, such as analyses and articles.
    QString sql = QStringLiteral("CASE %1").arg(key);
    for (int i = 0; i < texts.size(); ++i)
        if (keepEmpty || !texts.at(i).isEmpty())
            sql += QStringLiteral(" WHEN %1 THEN %2").arg(first + i).arg(db::quoted(texts.at(i)));
    return sql + " END";
}

// Undoes PracticeVocabulary::medicineNumber. With 50 substances of three presentations each,
// perBrand is 150 and perLaboratory is 150 × 16 × 16 = 38,400. For k = 2550: the substance is 2550
// mod 50 = 0 (stem DOL), the presentation is (2550 / 50) mod 3 = 0, the prefix is (2550 / 150) mod
// 16 = 1 (BI), the suffix is (2550 / 2400) mod 16 = 1 (INE) and the laboratory is 2550 / 38400 =
// 0. The result is BIDOLINE 1 G COMPRIME.
QString brandName(const QString& k) {
    const int substances = V::substanceCount();
    const int perBrand = substances * V::kPresentationsPerSubstance;
    const int perLaboratory = perBrand * V::kBrandPrefixes * V::kBrandSuffixes;
    QStringList prefixes, stems, suffixes, presentations, laboratories;
    for (int i = 0; i < V::kBrandPrefixes; ++i)
        prefixes << V::brandPrefix(i);
    for (int i = 0; i < V::kBrandSuffixes; ++i)
        suffixes << V::brandSuffix(i);
    for (int i = 0; i < V::kLaboratories; ++i)
        laboratories << V::laboratory(i);
    // Presentations are appended substance by substance, so a presentation's place is substance ×
    // kPresentationsPerSubstance + presentation, which the fourth CASE key computes. Every
    // substance must list exactly that many presentations, or later places shift.
    for (const V::Substance& s : V::substances()) {
        stems << s.stem;
        for (const V::Presentation& p : s.presentations)
            presentations << p.text;
    }
    // Prefix, stem and suffix are joined without a space, then a space and the presentation are
    // added, then the laboratory, whose own text carries its leading space. The laboratory list
    // keeps its empty entry so that laboratory 0 adds nothing instead of turning the name into
    // NULL.
    return caseOf(QStringLiteral("MOD(%1 / %2, %3)").arg(k).arg(perBrand).arg(V::kBrandPrefixes),
                  prefixes) +
           " || " + caseOf(QStringLiteral("MOD(%1, %2)").arg(k).arg(substances), stems) + " || " +
           caseOf(QStringLiteral("MOD(%1 / %2, %3)")
                      .arg(k)
                      .arg(perBrand * V::kBrandPrefixes)
                      .arg(V::kBrandSuffixes),
                  suffixes) +
           " || ' ' || " +
           caseOf(QStringLiteral("MOD(%1, %2) * %3 + MOD(%1 / %2, %3)")
                      .arg(k)
                      .arg(substances)
                      .arg(V::kPresentationsPerSubstance),
                  presentations) +
           " || " +
           caseOf(QStringLiteral("%1 / %2").arg(k).arg(perLaboratory), laboratories, 0, true);
}

// Uses the same k as brandName, so every brand and presentation of a substance gets that
// substance's DCI; 2550 mod 50 = 0 gives PARACETAMOL.
QString substanceName(const QString& k) {
    QStringList names;
    for (const V::Substance& s : V::substances())
        names << s.dci;
    return caseOf(QStringLiteral("MOD(%1, %2)").arg(k).arg(V::substanceCount()), names);
}

// The dosage list is flattened form by form, so a dosage's index is form × kDosagesPerForm +
// variant. A posology number is that index × kDurationCount + duration. For example, 20 gives
// dosage 20 / 9 = 2, 1 CP 3 FOIS PAR JOUR, and duration 20 mod 9 = 2, PENDANT 5 JOURS.
QString posologyText(const QString& o) {
    QStringList dosages, durations;
    for (int form = 0; form < V::kFormCount; ++form)
        for (int variant = 0; variant < V::kDosagesPerForm; ++variant)
            dosages << V::dosage(static_cast<V::Form>(form), variant);
    for (int d = 0; d < V::kDurationCount; ++d)
        durations << V::durationText(static_cast<V::Duration>(d));
    // The empty first duration is kept so that duration 0 gives the bare dosage rather than a NULL
    // posology.
    return caseOf(QStringLiteral("%1 / %2").arg(o).arg(V::kDurationCount), dosages) + " || " +
           caseOf(QStringLiteral("MOD(%1, %2)").arg(o).arg(V::kDurationCount), durations, 0, true);
}

// The scenarios' texts, one column of them.
QString scenarioText(const char* V::Scenario::*field) {
    // Texts are numbered by scenario position from 0. A scenario's empty text is left out of the
    // CASE, so its column is stored as NULL rather than as an empty string.
    QStringList texts;
    for (const V::Scenario& s : V::scenarios())
        texts << s.*field;
    return caseOf(":S", texts);
}

QStringList listOf(std::span<const char* const> texts) {
    QStringList list;
    for (const char* text : texts)
        list << text;
    return list;
}

// The procedure that writes one visit, as the windows would have left it: the consultation
// (the appointment window never writes DATE_PROCHAIN_RDV, the billing window leaves an
// invoice line's patient and consultation empty), its prescription and lines, analyses,
// follow-up appointment, and the bill with its lines.
//
// The payments journal's trigger dates a payment by the server's clock when the bill is
// stored, and takes the cashier from the connection. A history written today would put ten
// years of takings on today and on vireon-admin's login; so once the trigger has written a
// bill's row (its amount and mode are the trigger's), the same procedure dates it at the
// front desk on the bill's day and gives it the practice's front desk user. Nothing else
// writes TB_VERSEMENT, and the access journal does not watch it.
QString visitProcedure(const QDate& firstDay) {
    // Articles are numbered 1 to kArticleCount, so with first = 1 article(1) answers WHEN 1,
    // matching the four-bit packing where 0 ends the bill.
    QStringList articles;
    for (int a = 1; a <= V::kArticleCount; ++a)
        articles << V::article(a);
    return QStringLiteral(
               "DECLARE PROCEDURE V (P INTEGER, D INTEGER, T INTEGER, M INTEGER, S INTEGER, "
               "AN INTEGER, R INTEGER, K1 INTEGER, O1 INTEGER, K2 INTEGER, O2 INTEGER, "
               "K3 INTEGER, O3 INTEGER, K4 INTEGER, O4 INTEGER, A INTEGER, M1 INTEGER, "
               "M2 INTEGER, M3 INTEGER, PAYE INTEGER, MP INTEGER, PT INTEGER) AS\n"
               "DECLARE CP VARCHAR(9);\n"
               "DECLARE JOUR DATE;\n"
               "DECLARE C BIGINT;\n"
               "DECLARE ORD INTEGER;\n"
               "DECLARE B BIGINT;\n"
               "DECLARE I INTEGER;\n"
               "DECLARE K INTEGER;\n"
               "DECLARE O INTEGER;\n"
               "DECLARE X INTEGER;\n"
               "BEGIN\n"
               "SELECT CODE_PATIENT FROM TB_PATIENT WHERE CODE_PATIENT_INT = :P INTO :CP;\n"
               "JOUR = DATE '%1' + :D;\n"
               "C = GEN_ID(GEN_TB_CONSULTATION_ID, 1);\n"
               "INSERT INTO TB_CONSULTATION (CODE_CONSULTATION, CODE_PATIENT, DATE_CONSULTATION, "
               "CODE_MEDECIN, MOTIFS_CONSULTATION, RESULTAS_EXAMEN_CLINIQUE, "
               "RESULTAS_EXAMEN_PARACLINIQUE, DIAGNOSTIC_MEDICAL, HEURE_VISITE) VALUES (:C, :CP, "
               ":JOUR, :M, %2, %3, %4, %5, DATEADD(:T MINUTE TO TIME '00:00'));\n"
               "IF (:K1 >= 0) THEN BEGIN\n"
               "ORD = GEN_ID(GEN_TB_ORDONNANCE_ID, 1);\n"
               "INSERT INTO TB_ORDONNANCE (CODE_ORDONNANCE, CODE_MEDECIN, DATE_ORDONNANCE, "
               "CODE_CONSULTATION) VALUES (:ORD, :M, :JOUR, :C);\n"
               "I = 1;\n"
               "WHILE (:I <= 4) DO BEGIN\n"
               "K = DECODE(:I, 1, :K1, 2, :K2, 3, :K3, :K4);\n"
               "O = DECODE(:I, 1, :O1, 2, :O2, 3, :O3, :O4);\n"
               "IF (:K >= 0) THEN INSERT INTO TB_LISTE_MEDICAMENT (CODE_LIGNE, CODE_ORDONNANCE, "
               "NOM_MEDICAMENT, POSOLOGIE) VALUES (GEN_ID(GEN_TB_LISTE_MEDICAMENT_ID, 1), :ORD, "
               "%6, %7);\n"
               "I = :I + 1;\n"
               "END\n"
               "END\n"
               "X = :AN;\n"
               "WHILE (:X > 0) DO BEGIN\n"
               "INSERT INTO TB_ANALYSES (CODE_ANALYSE, CODE_CONSULTATION, DESIGNATION, "
               "DATE_ANALYSE) VALUES (GEN_ID(GEN_TB_ANALYSES_ID, 1), :C, %8, :JOUR);\n"
               "X = :X / 32;\n"
               "END\n"
               "IF (:R > 0) THEN INSERT INTO TB_RDV (CODE_RDV, CODE_PATIENT, NOTE, CODE_MEDECIN, "
               "CODE_CONSULTATION, DATE_RDV) VALUES (GEN_ID(GEN_TB_RDV_ID, 1), :CP, %9, :M, :C, "
               ":JOUR + :R);\n"
               "IF (:A > 0) THEN BEGIN\n"
               "B = GEN_ID(GEN_TB_SUIVI_REG_ID, 1);\n"
               "IF (:PAYE <> 0) THEN RDB$SET_CONTEXT('USER_SESSION', 'MODE_PAIEMENT', %10);\n"
               "INSERT INTO TB_SUIVI_REG (CODE_SUIVI_REG, CODE_CONSULTATION, DATE_REGLEMENT, "
               "CODE_PATIENT, TOTAL, VERSEMENT, SOLDE) VALUES (:B, :C, :JOUR, :CP, "
               ":M1 + :M2 + :M3, :PAYE, :PAYE - (:M1 + :M2 + :M3));\n"
               "X = :A;\n"
               "I = 1;\n"
               "WHILE (:X > 0) DO BEGIN\n"
               "INSERT INTO TB_REGLEMENT (CODE_REGLEMENT, CODE_SUIVI_REG, DESIGNATION, "
               "MONTANT_REGLE) VALUES (GEN_ID(GEN_TB_REGLEMENT_ID, 1), :B, %11, "
               "DECODE(:I, 1, :M1, 2, :M2, :M3));\n"
               "X = :X / 16;\n"
               "I = :I + 1;\n"
               "END\n"
               "IF (:PAYE <> 0) THEN UPDATE TB_VERSEMENT SET DATE_VERSEMENT = "
               "DATEADD(:PT MINUTE TO CAST(:JOUR AS TIMESTAMP)), UTILISATEUR = "
               "COALESCE(RDB$GET_CONTEXT('USER_TRANSACTION', 'VIREON_CAISSE'), UTILISATEUR) "
               "WHERE CODE_SUIVI_REG = :B;\n"
               "END\n"
               "END\n")
        .arg(firstDay.toString(Qt::ISODate), scenarioText(&V::Scenario::motif),
             scenarioText(&V::Scenario::clinique), scenarioText(&V::Scenario::paraclinique),
             scenarioText(&V::Scenario::diagnostic), brandName(":K"), posologyText(":O"),
             caseOf("MOD(:X, 32)", listOf(V::analyses()), 1), scenarioText(&V::Scenario::rdv),
             caseOf(":MP", listOf(V::paymentModes())), caseOf("MOD(:X, 16)", articles, 1));
}

bool run(const QSqlDatabase& db, const QString& block, QString* error) {
    // Run as it stands, unprepared: the block's own ":variables" are no placeholders. Outside
    // a transaction of the caller's, the statement is committed at once.
    QSqlQuery query(db);
    if (query.exec(block))
        return true;
    *error = db::errorText(query.lastError());
    return false;
}

} // namespace

// MAX over an empty table is NULL, which becomes 0.
bool highestPatientNumber(const QSqlDatabase& db, int* number, QString* error) {
    QVariant value;
    if (!db::scalar(db, "SELECT MAX(CODE_PATIENT_INT) FROM TB_PATIENT", {}, &value, error))
        return false;
    *number = value.isNull() ? 0 : value.toInt();
    return true;
}

bool patientsAfter(const QSqlDatabase& db, int after,
                   const std::function<void(const PatientFile&)>& each, QString* error) {
    QSqlQuery query(db);
    // Rows are read once, in order, so a forward-only query avoids keeping them all.
    query.setForwardOnly(true);
    if (!db::exec(query,
                  "SELECT CODE_PATIENT_INT, DATE_ENREGISTREMENT, DATE_NAISSANCE, SEXE, PATHOLOGIE "
                  "FROM TB_PATIENT WHERE CODE_PATIENT_INT > :after ORDER BY CODE_PATIENT_INT",
                  {{"after", after}}, error))
        return false;
    // The callback receives the same object each time, rewritten field by field for the next row;
    // anything it keeps must be copied.
    PatientFile file;
    while (query.next()) {
        file.number = query.value(0).toInt();
        file.registered = query.value(1).toDate();
        file.born = query.value(2).toDate();
        // Only the exact text FEMININ counts; any other value, NULL included, gives false.
        file.woman = query.value(3).toString() == QLatin1String("FEMININ");
        file.pathology = query.value(4).toString();
        each(file);
    }
    return true;
}

bool doctorCodes(const QSqlDatabase& db, QList<int>* codes, QString* error) {
    QSqlQuery query(db);
    if (!db::exec(query, "SELECT CODE_MEDECIN FROM TB_MEDECIN ORDER BY CODE_MEDECIN", {}, error))
        return false;
    // The list is cleared only after the query has succeeded, so a failure leaves the caller's
    // list as it was.
    codes->clear();
    while (query.next())
        codes->append(query.value(0).toInt());
    return true;
}

bool medicineCount(const QSqlDatabase& db, int* count, QString* error) {
    QVariant value;
    if (!db::scalar(db, "SELECT COUNT(*) FROM TB_DCI", {}, &value, error))
        return false;
    *count = value.toInt();
    return true;
}

bool addMedicines(const QSqlDatabase& db, int from, int to, QString* error) {
    // The loop covers from up to to - 1, so an empty range writes nothing. A medicine already
    // present under the same name is skipped, so rerunning the same range adds no row. N holds the
    // name that brandName computes for each K.
    const QString block = QStringLiteral("EXECUTE BLOCK AS\n"
                                         "DECLARE K INTEGER = %1;\n"
                                         "DECLARE N VARCHAR(90);\n"
                                         "BEGIN\n"
                                         "WHILE (:K < %2) DO BEGIN\n"
                                         "N = %3;\n"
                                         "IF (NOT EXISTS (SELECT 1 FROM TB_DCI WHERE "
                                         "NOM_COMMERCIAL = :N)) THEN\n"
                                         "INSERT INTO TB_DCI (NOM_COMMERCIAL, DCI) "
                                         "VALUES (:N, %4);\n"
                                         "K = :K + 1;\n"
                                         "END\n"
                                         "END")
                              .arg(from)
                              .arg(to)
                              .arg(brandName(":K"), substanceName(":K"));
    return run(db, block, error);
}

// The head declares the procedure and the cashier, then opens the block's body. The calls follow
// it, and flush closes it with END. Its byte size is measured once, in UTF-8, because the head
// never changes and the limit counts bytes.
VisitWriter::VisitWriter(const QSqlDatabase& db, const QDate& firstDay)
    : db_(db)
    , head_(QStringLiteral("EXECUTE BLOCK AS\n") + visitProcedure(firstDay) +
            // The payments are the front desk's: its secretary, or the administrator in a
            // practice that has none.
            QStringLiteral("DECLARE CAISSE VARCHAR(31);\n"
                           "BEGIN\n"
                           "SELECT FIRST 1 U.NOM_UTILISATEUR FROM TB_UTILISATEURS U "
                           "LEFT JOIN TB_PROFIL F ON F.CODE_PROFIL = U.CODE_PROFIL "
                           "ORDER BY IIF(F.NOM_PROFIL = 'SECRETAIRE', 0, "
                           "IIF(F.NOM_PROFIL = 'ADMINISTRATEUR', 1, 2)), U.CODE_UTILISATEUR "
                           "INTO :CAISSE;\n"
                           "RDB$SET_CONTEXT('USER_TRANSACTION', 'VIREON_CAISSE', :CAISSE);\n"))
    , headBytes_(head_.toUtf8().size()) {}

QString VisitWriter::call(const Visit& v) const {
    // Arguments must follow V's parameter list: P, D, T, M, S, AN and R, then four medicine and
    // posology pairs, then A, M1, M2, M3, PAYE, MP and PT, 22 in all. A line whose medicine is -1
    // is skipped by V, and a first line of -1 means no prescription at all.
    QString text = QStringLiteral("EXECUTE PROCEDURE V(%1,%2,%3,%4,%5,%6,%7")
                       .arg(v.patient)
                       .arg(v.day)
                       .arg(v.minute)
                       .arg(v.doctor)
                       .arg(v.scenario)
                       .arg(v.analyses)
                       .arg(v.appointmentDays);
    // All kMaxLines lines are always written, unused ones as -1, so the argument count stays
    // fixed.
    for (const Line& line : v.lines)
        text += QStringLiteral(",%1,%2").arg(line.medicine).arg(line.posology);
    text += QStringLiteral(",%1,%2,%3,%4,%5,%6,%7);\n")
                .arg(v.articles)
                .arg(v.amounts[0])
                .arg(v.amounts[1])
                .arg(v.amounts[2])
                .arg(v.paid)
                .arg(v.mode)
                .arg(v.paymentMinute);
    return text;
}

bool VisitWriter::add(const Visit& visit, QString* error) {
    const QString text = call(visit);
    // The limit is in bytes; the calls are digits and commas.
    if (pending_ > 0 && headBytes_ + calls_.size() + text.size() + 8 > kMaxStatement &&
        !flush(error))
        return false;
    calls_ += text;
    ++pending_;
    return true;
}

bool VisitWriter::flush(QString* error) {
    // With nothing pending, nothing runs and no block is counted towards the next merge.
    if (pending_ == 0)
        return true;
    // On failure, calls_, pending_ and written_ stay as they were.
    if (!run(db_, head_ + calls_ + "END", error))
        return false;
    written_ += pending_;
    pending_ = 0;
    calls_.clear();
    // About 45,000 bills between merges: each merge stays a fraction of a second.
    constexpr int kBlocksPerMerge = 100;
    // blocks_ counts committed blocks; the 100th, 200th and so on also merge. A failed merge
    // returns false even though the block itself is already committed.
    return ++blocks_ % kBlocksPerMerge != 0 || mergeTotals(error);
}

bool VisitWriter::mergeTotals(QString* error) {
    // The merge runs as a statement of its own, outside any block of visits.
    return run(db_, QStringLiteral("EXECUTE PROCEDURE P_TOTAUX_REG_TASSER"), error);
}

} // namespace PracticeGeneration
