#pragma once

#include <QDateTime>
#include <QSqlDatabase>
#include <QString>

#include <functional>
#include <random>

// A whole practice for benchmarks: patients (PatientGenerator), its doctors, a medicines
// catalogue, and years of history up to now: consultations, prescriptions, analyses,
// appointments, bills, their lines and their payments. The plan lives here; the database
// writes the rows (PracticeGeneration).
//
// The spread is a practice's: most patients come a handful of times, some never, and about
// one in ten thousand is a chronic patient seen hundreds of times. A visit within a week of
// the patient's last billed one is a check-up the practice does not bill. Consultation codes
// follow the calendar, as the consultation window gives them.
class PracticeGenerator {
public:
    struct Options {
        int years = 10;
        int doctors = 1;
        int consultations = -1; // five per patient when negative
        int medicines = 20000;
    };

    struct Summary {
        int patients = 0;
        int doctorsAdded = 0;
        int medicinesAdded = 0;
        qint64 consultations = 0;
        qint64 prescriptions = 0;
        qint64 prescriptionLines = 0;
        qint64 analyses = 0;
        qint64 appointments = 0;
        qint64 futureAppointments = 0;
        qint64 bills = 0;
        qint64 billLines = 0;
        qint64 payments = 0;
        // Every row written, patients and the payments journal's included.
        qint64 rows() const;
    };

    static constexpr int kMaxYears = 50;
    static constexpr int kMaxDoctors = 100;
    static constexpr int kMaxConsultations = 20000000;

    // Called after each committed batch of a step ("Patients", "Médicaments", "Consultations").
    using Progress = std::function<void(const QString& step, qint64 done, qint64 total)>;

    explicit PracticeGenerator(unsigned seed = std::random_device{}());

    // Adds `patients` patients and the practice's history over options.years up to `now`.
    bool generate(QSqlDatabase db, int patients, const Options& options, const QDateTime& now,
                  const Progress& progress, Summary* summary, QString* error);

private:
    struct Plan;

    bool doctors(QSqlDatabase db, int wanted, QList<int>* codes, Summary* summary,
                 const QDate& today, QString* error);
    bool catalogue(QSqlDatabase db, int medicines, const Progress& progress, Summary* summary,
                   QString* error);

    int uniform(int low, int high);
    bool chance(double probability);

    unsigned seed_;
    std::mt19937 random_;
};
