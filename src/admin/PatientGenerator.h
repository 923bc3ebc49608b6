#pragma once

#include "data/DemoQueries.h"

#include <QDate>
#include <QSqlDatabase>
#include <QString>

#include <functional>
#include <random>

// Plausible patient files, French and Maghrebi, for benchmarks and the demo practice: sex,
// title and birth date agree, social-security numbers are unique, codes are numbered within
// their year as the patient file numbers them.
class PatientGenerator {
public:
    using Patient = DemoQueries::Patient;

    // "n/yyyy" leaves four digits for n in TB_PATIENT's nine characters.
    static constexpr int kMaxNumberPerYear = 9999;
    // Patients per transaction: few commits, and a failure loses one batch at most.
    static constexpr int kBatchSize = 5000;

    // Called after every committed batch.
    using Progress = std::function<void(int done, int total)>;

    explicit PatientGenerator(unsigned seed = std::random_device{}());

    // The patient registered on `registered` as number `number` of that year.
    Patient make(int number, const QDate& registered);

    // Adds `count` patients. Each year's numbering continues after the patients already
    // registered that year; what does not fit into the year of `today` goes to the years
    // before it. Those are stored first, so that the last patient in CODE_PATIENT_INT order
    // stays the newest one of this year, from which the patient file takes the next code.
    // With `since`, the patients are registered over the years from that day to today, as a
    // practice open since then registered them; a year left full takes no more.
    bool generate(QSqlDatabase db, int count, const QDate& today, const Progress& progress,
                  QString* error, const QDate& since = {});

    static QString code(int number, int year);

private:
    int uniform(int low, int high);
    bool chance(double probability);
    template <typename List> auto pick(const List& list) -> decltype(list[0]);

    std::mt19937 random_;
};
