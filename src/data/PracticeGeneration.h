#pragma once

#include <QDate>
#include <QList>
#include <QSqlDatabase>
#include <QString>

#include <functional>

// What vireon-admin writes of a generated practice's history, in bulk. The rows are written
// by the server in EXECUTE BLOCKs run unprepared: a block's text holds the practice's fixed
// vocabulary (PracticeVocabulary, compiled into the program) and, for each row, integers and
// dates that the plan computed, never a text read from anywhere. Each block is one
// statement, committed on its own: a failure loses that block at most. Keys come from the
// tables' generators, as the windows take them.
namespace PracticeGeneration {

// The highest CODE_PATIENT_INT so far (0 without patients): patients registered later have
// higher numbers.
bool highestPatientNumber(const QSqlDatabase& db, int* number, QString* error);

// What the plan needs of a patient file; the texts only choose among the plan's numbers.
struct PatientFile {
    int number = 0; // CODE_PATIENT_INT
    QDate registered;
    QDate born;
    bool woman = false;
    QString pathology;
};
// The patients numbered above `after`, in their numbers' order.
bool patientsAfter(const QSqlDatabase& db, int after,
                   const std::function<void(const PatientFile&)>& each, QString* error);

// The practice's doctors' codes, in their order.
bool doctorCodes(const QSqlDatabase& db, QList<int>* codes, QString* error);

// How many medicines the catalogue holds.
bool medicineCount(const QSqlDatabase& db, int* count, QString* error);

// Adds the catalogue's medicines numbered from `from` to `to` (excluded) that it does not
// hold yet, by their names (PracticeVocabulary's numbering): afterwards every one of them
// is there, whoever wrote it.
bool addMedicines(const QSqlDatabase& db, int from, int to, QString* error);

// One consultation and all it brings, in numbers.
struct Line {
    int medicine = -1; // the catalogue's number; -1 for none
    int posology = 0;  // PracticeVocabulary::posology()
};
constexpr int kMaxLines = 4;
constexpr int kMaxBillLines = 3;

struct Visit {
    int patient = 0; // CODE_PATIENT_INT
    int day = 0;     // days after the writer's first day
    int minute = 0;  // of the day
    int doctor = 0;  // CODE_MEDECIN
    int scenario = 0;
    // Analysis numbers, five bits each, the first in the lowest bits; 0 for none.
    int analyses = 0;
    // The follow-up appointment, this many days later; 0 for none.
    int appointmentDays = 0;
    // A prescription when the first line names a medicine.
    Line lines[kMaxLines];
    // Article numbers of the bill's lines, four bits each, the first lowest; 0 for no bill.
    int articles = 0;
    int amounts[kMaxBillLines] = {0, 0, 0}; // in dinars, one per article
    int paid = 0;                           // dinars; the balance is paid - total
    int mode = 0;                           // PracticeVocabulary::paymentModes()
    int paymentMinute = 0;                  // when the front desk took it, that day
};

// Writes visits in blocks of as many as a statement holds.
class VisitWriter {
public:
    VisitWriter(const QSqlDatabase& db, const QDate& firstDay);

    // The visit goes into the pending block; a full block is written first.
    bool add(const Visit& visit, QString* error);
    // Writes the pending block.
    bool flush(QString* error);
    // Merges the rows the bills' triggers added to the payments' kept totals: every bill
    // adds one, and years of them unmerged would make the first login merge for minutes.
    bool mergeTotals(QString* error);

    // Visits written and committed so far.
    qint64 written() const { return written_; }

private:
    QString call(const Visit& visit) const;

    QSqlDatabase db_;
    QString head_;
    qsizetype headBytes_ = 0;
    QString calls_;
    int pending_ = 0;
    qint64 written_ = 0;
    int blocks_ = 0;
};

} // namespace PracticeGeneration
