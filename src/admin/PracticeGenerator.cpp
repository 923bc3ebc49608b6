/*
 * Fills a practice with years of plausible activity: patients through PatientGenerator, then
 * enough doctors and medicines, then every consultation with its prescription, analyses,
 * appointment and bill. generate runs in a fixed order: it adds the patients, tops up doctors and
 * catalogue, reads back only the patient files numbered after the highest one found beforehand,
 * shares the consultation total among them, places each patient's visits on days and five-minute
 * slots, sorts all visits by calendar, and only then draws each visit's details and hands it to
 * VisitWriter. Planning happens in memory with small Planned records; writing happens once, in
 * calendar order. All draws come from engines seeded from the constructor's seed, and the Summary
 * counts each row as it is planned.
 */
#include "admin/PracticeGenerator.h"

#include "admin/PatientGenerator.h"
#include "data/AdminQueries.h"
#include "data/DemoQueries.h"
#include "data/PracticeGeneration.h"
#include "data/PracticeVocabulary.h"
#include "db/Sql.h"

#include <QSqlError>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <numeric>
#include <vector>

namespace V = PracticeVocabulary;
namespace G = PracticeGeneration;

namespace {

// Medicines added per statement.
constexpr int kCatalogueBatch = 5000;
// A visit this soon after the last billed one is a check-up of the same trouble, not billed.
constexpr int kFreeCheckupDays = 7;
// The practice sees patients from 08:00 to 18:00, every five minutes.
constexpr int kFirstSlot = 8 * 12;
// 215 is the slot starting at 17:55, the last one that ends by 18:00.
constexpr int kLastSlot = 18 * 12 - 1;
// QDate::dayOfWeek counts Monday as 1, so 5 is Friday, the day the planning keeps visits off where
// it can.
constexpr int kFriday = 5;

// One patient file while visits are planned; every day here is an index counted from the history's
// first day.
struct Patient {
    int number = 0; // CODE_PATIENT_INT
    int first = 0;  // the first and last day a visit may fall on, from the history's start
    int last = -1;
    int born = 0; // the same way; before the start for almost everyone
    bool woman = false;
    // Stays -1 when the file's condition has no scenarios, so chronic scenarios are never drawn
    // for it.
    int pathology = -1; // into Plan::chronic
    // An index into the list of doctor codes, not a code.
    int doctor = 0;     // the doctor he usually sees
    int visits = 0;
    bool heavy = false;
};

// A visit as planned, before its details are drawn: small, for millions of them.
struct Planned {
    // An index into the list of patient files read back, not CODE_PATIENT_INT.
    int patient;
    int day;
    qint16 slot;
    // An index into V::scenarios(); the quint8 holds it only while there are fewer than 256
    // scenarios.
    quint8 scenario;
    // True for a check-up that follows a billed visit within kFreeCheckupDays; such a visit gets
    // no bill and books no appointment.
    bool free;
};

// The scenarios that fit a kind of patient.
struct Pools {
    std::vector<int> child;
    std::vector<int> man;
    std::vector<int> woman;
    std::vector<int> pregnantWoman;
    // Per chronic condition of the patient files, its scenarios.
    std::vector<QString> pathologies;
    std::vector<std::vector<int>> chronic;
};

// A scenario with a pathology goes only to that condition's list, conditions numbered in order of
// first appearance; any other scenario goes by who it suits. The pregnant pool holds every woman's
// scenario as well, so choosing it never rules out an ordinary one.
Pools makePools() {
    Pools pools;
    const auto all = V::scenarios();
    for (int i = 0; i < int(all.size()); ++i) {
        const V::Scenario& s = all[size_t(i)];
        if (s.pathology) {
            const QString name = QString::fromUtf8(s.pathology);
            auto at = std::find(pools.pathologies.begin(), pools.pathologies.end(), name);
            if (at == pools.pathologies.end()) {
                pools.pathologies.push_back(name);
                pools.chronic.emplace_back();
                at = pools.pathologies.end() - 1;
            }
            pools.chronic[size_t(at - pools.pathologies.begin())].push_back(i);
            continue;
        }
        switch (s.who) {
        case V::Who::Anyone:
            pools.child.push_back(i);
            pools.man.push_back(i);
            pools.woman.push_back(i);
            pools.pregnantWoman.push_back(i);
            break;
        case V::Who::Adult:
            pools.man.push_back(i);
            pools.woman.push_back(i);
            pools.pregnantWoman.push_back(i);
            break;
        case V::Who::Woman:
            pools.woman.push_back(i);
            pools.pregnantWoman.push_back(i);
            break;
        case V::Who::Child:
            pools.child.push_back(i);
            break;
        case V::Who::Pregnant:
            pools.pregnantWoman.push_back(i);
            break;
        }
    }
    return pools;
}

// Anything but tablets, capsules and injectables counts as a form for children; at prescription
// time it is matched against a patient under 16.
bool isChildForm(V::Form form) {
    return form != V::Form::Comprime && form != V::Form::Gelule && form != V::Form::Injectable;
}

// Dosages that carry their own duration: "EN PRISE UNIQUE", "SI FIEVRE"...
bool dosageSaysWhen(V::Form form, int variant) {
    // Finding any one of these markers in the dosage text means no duration is appended to it.
    const char* text = V::dosage(form, variant);
    for (const char* word : {"UNIQUE", "EN CAS", "SI ", "RENOUVELER", "PAR MOIS"})
        if (std::strstr(text, word))
            return true;
    return false;
}

} // namespace

// futureAppointments stays out of the sum because each one is already counted in appointments.
qint64 PracticeGenerator::Summary::rows() const {
    return patients + doctorsAdded + medicinesAdded + consultations + prescriptions +
           prescriptionLines + analyses + appointments + bills + billLines + payments;
}

// The planning engine is seeded from the seed mixed with a constant, so its stream is not the one
// PatientGenerator draws from the same seed.
PracticeGenerator::PracticeGenerator(unsigned seed)
    : seed_(seed)
    , random_(seed ^ 0x5eed) {}

int PracticeGenerator::uniform(int low, int high) {
    return std::uniform_int_distribution<int>(low, high)(random_);
}

bool PracticeGenerator::chance(double probability) {
    return std::bernoulli_distribution(probability)(random_);
}

// Existing doctors come first; when there are enough, the list is cut to `wanted` and nothing is
// written. Otherwise the missing ones are added in one transaction, their identities drawn from a
// PatientGenerator seeded apart from the patients' one.
bool PracticeGenerator::doctors(QSqlDatabase db, int wanted, QList<int>* codes, Summary* summary,
                                const QDate& today, QString* error) {
    if (!G::doctorCodes(db, codes, error))
        return false;
    if (codes->size() >= wanted) {
        *codes = codes->mid(0, wanted);
        return true;
    }
    PatientGenerator names(seed_ + 1);
    if (!db.transaction()) {
        *error = db::errorText(db.lastError());
        return false;
    }
    for (int n = int(codes->size()); n < wanted; ++n) {
        DemoQueries::Patient person;
        // People are redrawn until they are at least 30 * 365 days old, so every doctor is an
        // adult.
        do
            person = names.make(1, today);
        while (person.naissance.daysTo(today) < 30 * 365);
        QString mail;
        // Decomposition splits an accented letter into its base letter and a combining mark, so
        // "É" yields "e" while marks, spaces and hyphens are dropped.
        for (const QChar c : person.nom.normalized(QString::NormalizationForm_D))
            if (c.isLetter() && c.unicode() < 128)
                mail += c.toLower();
        DemoQueries::Doctor doctor{
            person.nom,
            person.prenom,
            QStringLiteral("MEDECINE GENERALE"),
            person.adresse,
            person.portable,
            QStringLiteral("023%1").arg(uniform(0, 999999), 6, 10, QLatin1Char('0')),
            QStringLiteral("dr.%1@gmail.com").arg(mail)};
        qint64 code = 0;
        if (!DemoQueries::addDoctor(db, doctor, &code, error)) {
            // A failure on any doctor rolls back all of them, so no doctor from this call remains.
            db.rollback();
            return false;
        }
        codes->append(int(code));
        ++summary->doctorsAdded;
    }
    if (!db.commit()) {
        *error = db::errorText(db.lastError());
        db.rollback();
        return false;
    }
    return true;
}

// Medicines go in ranges of kCatalogueBatch numbers: 12000 medicines give 0–5000, 5000–10000 and
// 10000–12000. The count added is measured on the table before and after, so medicines already
// present are not counted.
bool PracticeGenerator::catalogue(QSqlDatabase db, int medicines, const Progress& progress,
                                  Summary* summary, QString* error) {
    int before = 0;
    if (!G::medicineCount(db, &before, error))
        return false;
    for (int from = 0; from < medicines; from += kCatalogueBatch) {
        if (!G::addMedicines(db, from, std::min(medicines, from + kCatalogueBatch), error))
            return false;
        if (progress)
            progress(QStringLiteral("Médicaments"), std::min(medicines, from + kCatalogueBatch),
                     medicines);
    }
    int after = 0;
    if (!G::medicineCount(db, &after, error))
        return false;
    summary->medicinesAdded = after - before;
    return true;
}

bool PracticeGenerator::generate(QSqlDatabase db, int patients, const Options& options,
                                 const QDateTime& now, const Progress& progress, Summary* summary,
                                 QString* error) {
    *summary = Summary();
    const QDate today = now.date();
    // Every day index used below counts from this day, `options.years` before today.
    const QDate firstDay = today.addYears(-options.years);
    const int todayIndex = int(firstDay.daysTo(today));
    // The current five-minute slot: 10:37 is 637 minutes, slot 127.
    const int nowSlot = (now.time().hour() * 60 + now.time().minute()) / 5;
    // A visit today is over by now, and paid.
    const int lastDay = nowSlot - 2 > kFirstSlot ? todayIndex : todayIndex - 1;
    const qint64 consultations =
        options.consultations >= 0 ? options.consultations : qint64(patients) * 5;

    int before = 0;
    // The highest number before generation marks where the new patients start; only files above it
    // are read back and given visits.
    if (!G::highestPatientNumber(db, &before, error))
        return false;
    PatientGenerator patientGenerator(seed_);
    if (!patientGenerator.generate(
            db, patients, today,
            [&progress](int done, int total) {
                if (progress)
                    progress(QStringLiteral("Patients"), done, total);
            },
            error, firstDay))
        return false;
    summary->patients = patients;

    QList<int> doctorCodes;
    if (!doctors(db, options.doctors, &doctorCodes, summary, today, error) ||
        !catalogue(db, options.medicines, progress, summary, error))
        return false;

    const Pools pools = makePools();
    std::vector<Patient> files;
    files.reserve(size_t(patients));
    const bool read = G::patientsAfter(
        db, before,
        [&](const G::PatientFile& file) {
            Patient p;
            p.number = file.number;
            // Patients registered before the history's start are clamped to its first day; born
            // stays negative for them.
            p.first = std::max(0, int(firstDay.daysTo(file.registered)));
            p.last = lastDay;
            p.born = int(firstDay.daysTo(file.born));
            p.woman = file.woman;
            const auto at =
                std::find(pools.pathologies.begin(), pools.pathologies.end(), file.pathology);
            p.pathology = at == pools.pathologies.end() ? -1 : int(at - pools.pathologies.begin());
            p.doctor = uniform(0, int(doctorCodes.size()) - 1);
            files.push_back(p);
        },
        error);
    if (!read)
        return false;

    // Who comes how often. The heavy ones first: adults followed for a chronic condition,
    // among those known longest.
    std::vector<int> eligible;
    // A patient registered after the last day a visit may fall on has no day for one and is left
    // out.
    for (int i = 0; i < int(files.size()); ++i)
        if (files[size_t(i)].first <= files[size_t(i)].last)
            eligible.push_back(i);
    qint64 left = eligible.empty() ? 0 : consultations;
    // One heavy patient per 10,000 eligible, rounded, and at least one: 14,999 give one, 15,000
    // give two.
    int heavyCount = eligible.empty() ? 0 : std::max(1, (int(eligible.size()) + 5000) / 10000);
    // All heavy patients together take at most half the consultations: 100,000 consultations and
    // two heavy patients cap each at 25,000; 500 consultations and one cap it at 250, below the
    // 300–500 drawn.
    const qint64 heavyCap = heavyCount > 0 ? left / (2 * heavyCount) : 0;
    if (heavyCap < 1)
        heavyCount = 0;
    if (heavyCount > 0) {
        std::vector<int> candidates;
        // Each pass loosens the rule until there are enough candidates: adults over about forty
        // with a condition, then any such adult, then anyone eligible.
        for (int pass = 0; pass < 3 && int(candidates.size()) < heavyCount; ++pass) {
            candidates.clear();
            for (int i : eligible) {
                const Patient& p = files[size_t(i)];
                const bool adult = p.born <= todayIndex - 40 * 365;
                if ((pass == 0 && adult && p.pathology >= 0) || (pass == 1 && adult) || pass == 2)
                    candidates.push_back(i);
            }
        }
        // Longest known first; the stable sort keeps file order among patients registered the same
        // day.
        std::stable_sort(candidates.begin(), candidates.end(), [&files](int a, int b) {
            return files[size_t(a)].first < files[size_t(b)].first;
        });
        // The heavy ones are drawn from the longest-known tenth, but never from fewer than
        // heavyCount: 30 candidates and one heavy patient shuffle the first three.
        const int pool = std::max(heavyCount, int(candidates.size()) / 10);
        std::shuffle(candidates.begin(), candidates.begin() + pool, random_);
        for (int h = 0; h < heavyCount; ++h) {
            Patient& p = files[size_t(candidates[size_t(h)])];
            p.heavy = true;
            p.visits = int(std::min<qint64>(uniform(300, 500), heavyCap));
            left -= p.visits;
        }
    }
    // The others share the rest: about one in eight never comes, newer patients come less.
    {
        std::vector<double> weights(files.size(), 0.0);
        double total = 0;
        std::exponential_distribution<double> exponential(1.0);
        for (int i : eligible) {
            Patient& p = files[size_t(i)];
            // Heavy patients already have their share; about 12% of the others get weight zero
            // and, unless nobody is left, no visit at all.
            if (p.heavy || chance(0.12))
                continue;
            // A patient known under a year weighs less in proportion: 100 days known gives (100 +
            // 30) / 365, about 0.36.
            const double known = std::min(1.0, (p.last - p.first + 30) / 365.0);
            weights[size_t(i)] = exponential(random_) * known;
            total += weights[size_t(i)];
        }
        std::vector<int> coming;
        for (int i : eligible)
            if (weights[size_t(i)] > 0)
                coming.push_back(i);
        if (coming.empty())
            coming = eligible;
        // Whoever comes, comes once; the rest goes by the weights.
        const qint64 once = std::min<qint64>(left, qint64(coming.size()));
        const double shared = double(left - once);
        qint64 given = 0;
        for (int i : coming) {
            const int n = (once == qint64(coming.size()) ? 1 : 0) +
                          (total > 0 ? int(std::floor(weights[size_t(i)] / total * shared)) : 0);
            files[size_t(i)].visits += n;
            given += n;
        }
        // Flooring the weighted shares leaves a remainder; it goes one visit at a time to patients
        // drawn at random among those coming.
        for (qint64 rest = left - given; rest > 0; --rest)
            ++files[size_t(coming[size_t(uniform(0, int(coming.size()) - 1))])].visits;
    }

    // Each patient's visits, in his own order: their days, their trouble, and whether billed.
    const auto weekday = [&firstDay](int day) { return (firstDay.dayOfWeek() - 1 + day) % 7 + 1; };
    std::vector<Planned> visits;
    visits.reserve(size_t(consultations));
    std::vector<int> days;
    std::vector<int> hours;
    std::vector<int> range;
    for (int i = 0; i < int(files.size()); ++i) {
        const Patient& p = files[size_t(i)];
        if (p.visits == 0)
            continue;
        days.clear();
        const int span = p.last - p.first + 1;
        // Stratified: the n-th visit lands in the n-th of `visits` equal stretches of the span, so
        // 365 visits over 3,650 days give one in each ten days. A Friday moves to the next day, or
        // back one on the last day.
        if (p.heavy && p.visits * 3 <= span) {
            // A chronic patient's follow-up comes at a fairly steady pace: one visit in each
            // stretch of his years, on a day the practice is open.
            for (int n = 0; n < p.visits; ++n) {
                int day = p.first + int((qint64(n) * span + uniform(0, span - 1)) / p.visits);
                if (weekday(day) == kFriday)
                    day += day < p.last ? 1 : -1;
                days.push_back(day);
            }
        } else if (p.visits * 3 <= span) {
            // Sparse: the day of a visit drawn freely, Fridays excepted.
            while (int(days.size()) < p.visits) {
                const int day = uniform(p.first, p.last);
                // A span under a week is allowed Fridays, since the loop could otherwise find no
                // other day to take.
                if (weekday(day) != kFriday || span < 7)
                    days.push_back(day);
            }
        } else {
            // Dense: distinct days while there are any, the practice's open days first.
            range.clear();
            for (int day = p.first; day <= p.last; ++day)
                if (weekday(day) != kFriday)
                    range.push_back(day);
            // A span holding only a Friday still gives that day.
            if (range.empty())
                range.push_back(p.first);
            std::shuffle(range.begin(), range.end(), random_);
            for (int n = 0; n < p.visits; ++n)
                days.push_back(n < int(range.size())
                                   ? range[size_t(n)]
                                   : range[size_t(uniform(0, int(range.size()) - 1))]);
        }
        // Days in order, so the free check-ups and repeated scenarios below are judged against the
        // visits before them.
        std::sort(days.begin(), days.end());
        // Two visits on one day come in the order of their hours.
        hours.resize(days.size());
        // On today the slot stops two before now, which is past 08:00 because today is a visit day
        // only then.
        for (size_t n = 0; n < days.size(); ++n)
            hours[n] = uniform(kFirstSlot, days[n] == todayIndex ? std::min(kLastSlot, nowSlot - 2)
                                                                 : kLastSlot);
        for (size_t n = 0; n < days.size();) {
            size_t end = n + 1;
            while (end < days.size() && days[end] == days[n])
                ++end;
            // Hours are sorted within each day so that a later visit in the list, possibly a free
            // check-up, never comes earlier in the day.
            std::sort(hours.begin() + qsizetype(n), hours.begin() + qsizetype(end));
            n = end;
        }
        // Far-back sentinels make the first visit billed and give it no previous scenario to
        // repeat.
        int lastBilled = -1000000;
        int lastDay = -1000000;
        int lastScenario = -1;
        for (size_t n = 0; n < days.size(); ++n) {
            const int day = days[n];
            Planned v{i, day, qint16(hours[n]), 0, false};
            // The window counts from the last billed visit, not the last visit: billed on day 10,
            // a visit on day 14 is free, one on day 18 is billed again.
            v.free = day - lastBilled <= kFreeCheckupDays;
            if (!v.free)
                lastBilled = day;
            const int age = (day - p.born) / 365;
            int scenario = -1;
            // Within 15 days of the previous visit, half the time it is the same trouble again.
            if (lastScenario >= 0 && day - lastDay <= 15 && chance(0.5))
                scenario = lastScenario;
            else if (p.pathology >= 0 && age >= 18 && chance(p.heavy ? 0.8 : 0.5)) {
                const auto& list = pools.chronic[size_t(p.pathology)];
                scenario = list[size_t(uniform(0, int(list.size()) - 1))];
            } else {
                // Under 16, the children's scenarios; men, the men's; women aged 20 to 42 draw
                // from the pregnancy pool 30% of the time.
                const std::vector<int>& pool = age < 16   ? pools.child
                                               : !p.woman ? pools.man
                                               : age >= 20 && age <= 42 && chance(0.3)
                                                   ? pools.pregnantWoman
                                                   : pools.woman;
                scenario = pool[size_t(uniform(0, int(pool.size()) - 1))];
            }
            v.scenario = quint8(scenario);
            lastScenario = scenario;
            lastDay = day;
            visits.push_back(v);
        }
    }
    // Codes follow the calendar. A patient's check-up drawn in the same five minutes as the
    // billed visit it follows comes after it: it was free because of that visit.
    std::sort(visits.begin(), visits.end(), [](const Planned& a, const Planned& b) {
        if (a.day != b.day)
            return a.day < b.day;
        if (a.slot != b.slot)
            return a.slot < b.slot;
        // false sorts before true, so the billed visit precedes the free check-up in the same
        // slot.
        return a.free < b.free;
    });

    // The details of each visit, drawn as it is written.
    const auto scenarios = V::scenarios();
    const auto substances = V::substances();
    // The writer is given the same first day, so the day indexes here turn into dates there.
    G::VisitWriter writer(db, firstDay);
    const qint64 total = qint64(visits.size());
    qint64 reported = 0;
    for (const Planned& planned : visits) {
        const Patient& p = files[size_t(planned.patient)];
        const V::Scenario& s = scenarios[size_t(planned.scenario)];
        // Ages are counted in 365-day years here as when the scenario was chosen.
        const bool child = (planned.day - p.born) / 365 < 16;
        G::Visit v;
        v.patient = p.number;
        v.day = planned.day;
        v.minute = planned.slot * 5;
        // The patient's usual doctor 85% of the time, any doctor otherwise.
        v.doctor = doctorCodes[chance(0.85) ? p.doctor : uniform(0, int(doctorCodes.size()) - 1)];
        v.scenario = planned.scenario;

        // The prescription: about two lines on average.
        int available = 0;
        // A scenario's substances end at the first negative entry or at kMaxScenarioSubstances.
        while (available < V::kMaxScenarioSubstances && s.substances[available] >= 0)
            ++available;
        if (available > 0 && chance(0.95)) {
            // One to four lines with odds 10%, 30%, 35% and 25%, never more than the scenario
            // offers; 5% of visits get no prescription.
            const int roll = uniform(0, 99);
            const int wanted = std::min(available, roll < 10   ? 1
                                                   : roll < 40 ? 2
                                                   : roll < 75 ? 3
                                                               : 4);
            std::array<int, V::kMaxScenarioSubstances> order{};
            std::copy(s.substances, s.substances + available, order.begin());
            // The picture's main treatment comes first more often than not.
            std::shuffle(order.begin() + (chance(0.6) ? 1 : 0), order.begin() + available, random_);
            int line = 0;
            for (int n = 0; n < available && line < wanted; ++n) {
                const int substance = order[size_t(n)];
                const V::Substance& sub = substances[size_t(substance)];
                std::array<int, V::kPresentationsPerSubstance> fitting{};
                int fits = 0;
                int anyCount = 0;
                std::array<int, V::kPresentationsPerSubstance> any{};
                // Only presentations with a brand among the catalogue's options.medicines entries
                // are usable; those matching the patient's age are preferred, any usable one
                // otherwise.
                for (int k = 0; k < V::kPresentationsPerSubstance; ++k) {
                    if (V::brandsWithin(substance, k, options.medicines) == 0)
                        continue;
                    any[size_t(anyCount++)] = k;
                    if (isChildForm(sub.presentations[k].form) == child)
                        fitting[size_t(fits++)] = k;
                }
                // A substance with nothing in the catalogue is skipped, so a prescription may have
                // fewer lines than wanted, or none.
                if (anyCount == 0)
                    continue;
                const int presentation = fits > 0 ? fitting[size_t(uniform(0, fits - 1))]
                                                  : any[size_t(uniform(0, anyCount - 1))];
                const int brand =
                    uniform(0, V::brandsWithin(substance, presentation, options.medicines) - 1);
                const V::Form form = sub.presentations[presentation].form;
                const int variant = uniform(0, V::kDosagesPerForm - 1);
                V::Duration duration = V::Duration::None;
                // A dosage that names its own timing gets no duration; otherwise paracetamol is
                // taken if needed half the time and the rest follows the scenario's course.
                if (!dosageSaysWhen(form, variant)) {
                    if (std::strcmp(sub.dci, "PARACETAMOL") == 0 && chance(0.5))
                        duration = V::Duration::IfNeeded;
                    else if (s.course == V::Course::Acute)
                        duration = std::array{V::Duration::Days5, V::Duration::Days7,
                                              V::Duration::Days10}[size_t(uniform(0, 2))];
                    else if (s.course == V::Course::Short)
                        duration = std::array{V::Duration::Days3, V::Duration::Days5,
                                              V::Duration::IfNeeded}[size_t(uniform(0, 2))];
                    else if (s.course == V::Course::Chronic)
                        duration = chance(0.6) ? V::Duration::Month1 : V::Duration::Months3;
                }
                v.lines[line].medicine = V::medicineNumber(substance, presentation, brand);
                v.lines[line].posology = V::posology(form, variant, duration);
                ++line;
            }
            // A prescription is counted only when at least one line was written.
            if (line > 0) {
                ++summary->prescriptions;
                summary->prescriptionLines += line;
            }
        }

        // Analyses: a check-up asks for them, a chronic condition now and then.
        if (s.analyses[0] > 0 && chance(s.course == V::Course::Single    ? 0.9
                                        : s.course == V::Course::Chronic ? 0.35
                                                                         : 0.12)) {
            int shift = 0;
            for (int a = 0; a < V::kMaxScenarioAnalyses && s.analyses[a] > 0; ++a)
                if (a == 0 || chance(0.7)) {
                    // Five bits per analysis in order: codes 3 and 7 both chosen give 3 | 7 << 5 =
                    // 227, so each code must stay below 32.
                    v.analyses |= s.analyses[a] << shift;
                    shift += 5;
                    ++summary->analyses;
                }
        }

        // Only a billed visit books a follow-up, 35% of the time when the scenario has one; it
        // counts as future when it falls after today.
        if (!planned.free && s.rdv[0] != '\0' && chance(0.35)) {
            v.appointmentDays = uniform(s.rdvMinDays, s.rdvMaxDays);
            ++summary->appointments;
            if (planned.day + v.appointmentDays > todayIndex)
                ++summary->futureAppointments;
        }

        if (!planned.free) {
            // The fee rose twice over the years.
            const int ago = todayIndex - planned.day;
            int articles[V::kArticleCount];
            int amounts[V::kArticleCount];
            int count = 0;
            const bool certificate = std::strcmp(s.diagnostic, "APTE") == 0;
            articles[count] = certificate ? V::Certificat : V::Auscultation;
            amounts[count++] = certificate     ? 1000
                               : ago > 6 * 365 ? 1000
                               : ago > 3 * 365 ? 1500
                                               : 2000;
            // Each extra is drawn on its own with its odds, in this order, while there is room on
            // the bill; no ECG for a child.
            const std::pair<V::Article, std::pair<double, int>> extras[] = {
                {V::Echo, {0.12, 3000}},     {V::Ecg, {child ? 0.0 : 0.08, 1500}},
                {V::Radio, {0.04, 2500}},    {V::Injection, {0.04, 500}},
                {V::Pansement, {0.02, 800}}, {V::Scanner, {0.005, 9000}},
            };
            for (const auto& [article, odds] : extras)
                if (count < G::kMaxBillLines && chance(odds.first)) {
                    articles[count] = article;
                    amounts[count++] = odds.second;
                }
            int billed = 0;
            for (int n = 0; n < count; ++n) {
                // Four bits per article, so article codes must stay below 16.
                v.articles |= articles[n] << (4 * n);
                v.amounts[n] = amounts[n];
                billed += amounts[n];
            }
            const int paying = uniform(0, 99);
            // 82% pay in full, 10% pay 30–80% rounded down to a hundred and at least 100, the rest
            // nothing: 3500 at 50% is 1750, then 1700.
            v.paid = paying < 82   ? billed
                     : paying < 92 ? std::max(100, billed * uniform(30, 80) / 100 / 100 * 100)
                                   : 0;
            const int how = uniform(0, 99);
            // Mode 0 for 88%, then 1 for 7%, 2 for 4% and 3 for 1%.
            v.mode = how < 88 ? 0 : how < 95 ? 1 : how < 99 ? 2 : 3;
            // Payment comes 10 to 30 minutes after the visit, but never past now on today or past
            // 23:59 on other days.
            const int lastMinute = planned.day == todayIndex ? nowSlot * 5 : 23 * 60 + 59;
            v.paymentMinute = std::min(lastMinute, v.minute + uniform(10, 30));
            ++summary->bills;
            summary->billLines += count;
            if (v.paid != 0)
                ++summary->payments;
        }

        if (!writer.add(v, error))
            return false;
        ++summary->consultations;
        // Progress is reported only when the writer's written count changes, not once per visit.
        if (progress && writer.written() != reported) {
            reported = writer.written();
            progress(QStringLiteral("Consultations"), reported, total);
        }
    }
    // Years of rows written at once: the indexes measured anew, or the program would plan
    // its reads as on the empty practice the indexes were built on.
    if (!writer.flush(error) || !writer.mergeTotals(error) ||
        !AdminQueries::refreshIndexStatistics(db, error))
        return false;
    // A last report after the final flush, so the count shown reaches what was written.
    if (progress && total > 0)
        progress(QStringLiteral("Consultations"), writer.written(), total);
    return true;
}
