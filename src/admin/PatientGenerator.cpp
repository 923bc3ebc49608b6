/*
 * Generates plausible patient records and inserts them in bulk. make() builds one patient from a
 * seeded std::mt19937 through uniform, chance and pick, so the sequence of calls fixes every
 * record. generate() first reads every existing patient code to learn, per year, its highest
 * number and latest registration date. It then plans how many new patients each year takes without
 * going past kMaxNumberPerYear, and turns that into batches of consecutive numbers spread over
 * dates. The inserts run in transactions of kBatchSize, each commit followed by a merge of patient
 * totals and a progress report; a failure rolls back only the open transaction.
 */
#include "admin/PatientGenerator.h"

#include "data/PatientQueries.h"
#include "db/Sql.h"

#include <QMap>

#include <algorithm>
#include <array>
#include <memory>
#include <vector>

namespace {

// Names as the patient file stores them: in capitals.
const std::array kFrenchNames = {
    "MARTIN",   "BERNARD",  "DUBOIS",   "THOMAS",  "ROBERT",   "RICHARD",   "PETIT",
    "DURAND",   "LEROY",    "MOREAU",   "SIMON",   "LAURENT",  "LEFEBVRE",  "MICHEL",
    "GARCIA",   "DAVID",    "BERTRAND", "ROUX",    "VINCENT",  "FOURNIER",  "MOREL",
    "GIRARD",   "ANDRE",    "MERCIER",  "DUPONT",  "LAMBERT",  "BONNET",    "FRANCOIS",
    "MARTINEZ", "LEGRAND",  "GARNIER",  "FAURE",   "ROUSSEAU", "BLANC",     "GUERIN",
    "MULLER",   "HENRY",    "ROUSSEL",  "NICOLAS", "PERRIN",   "MORIN",     "MATHIEU",
    "CLEMENT",  "GAUTHIER", "DUMONT",   "LOPEZ",   "FONTAINE", "CHEVALIER", "ROBIN",
};
// Surnames drawn for about six patients in ten; the first name follows the same origin nine times
// in ten.
const std::array kMaghrebiNames = {
    "BENALI",    "BOUZIDI",   "HAMIDI",     "MANSOURI",  "BELKACEM", "SAIDI",     "BRAHIMI",
    "CHERIF",    "MEBARKI",   "KHELIFI",    "ZERROUKI",  "BENSALAH", "AMRANI",    "TOUATI",
    "MESSAOUDI", "HADDAD",    "BENAMAR",    "DJEBBAR",   "LARBI",    "YAHIAOUI",  "ZITOUNI",
    "KACI",      "OUALI",     "AIT AHMED",  "BELHADJ",   "CHAOUI",   "BOUAZIZ",   "GUERFI",
    "REZKI",     "SLIMANI",   "TALEB",      "FERHAT",    "MEDJAHED", "BENYAHIA",  "LAKHDARI",
    "NAIT SAID", "BOUCHAREB", "HAMADOUCHE", "BENMOUSSA", "AOUDIA",   "KHALFI",    "BOUKHALFA",
    "ABDELLI",   "BENCHIKH",  "MEZIANE",    "SAHRAOUI",  "TAHRI",    "BOUDJEMAA", "ZEMMOURI",
    "BELAID",    "HADJ ALI",  "BENDAOUD",   "CHIKHI",    "OULD ALI",
};
const std::array kFrenchMen = {
    "JEAN",     "PIERRE", "MICHEL",     "PHILIPPE", "ALAIN",   "NICOLAS", "JULIEN",
    "THOMAS",   "LUCAS",  "HUGO",       "LOUIS",    "PAUL",    "ANTOINE", "MAXIME",
    "FRANÇOIS", "JÉRÔME", "SÉBASTIEN",  "OLIVIER",  "BERNARD", "DANIEL",  "ÉRIC",
    "GABRIEL",  "ARTHUR", "CHRISTOPHE", "DAVID",    "VINCENT",
};
const std::array kFrenchWomen = {
    "MARIE",     "NATHALIE", "ISABELLE", "SYLVIE", "CATHERINE", "SOPHIE", "CAMILLE",
    "LÉA",       "CHLOÉ",    "ÉLODIE",   "HÉLÈNE", "CHRISTINE", "JULIE",  "EMMA",
    "MANON",     "SANDRINE", "VALÉRIE",  "ANNE",   "LAURE",     "CLAIRE", "MONIQUE",
    "FRANÇOISE", "AURÉLIE",  "PAULINE",  "JEANNE", "LOUISE",
};
const std::array kMaghrebiMen = {
    "MOHAMED", "AHMED",      "ALI",   "KARIM", "YACINE", "SOFIANE",      "MOURAD",     "NABIL",
    "SAMIR",   "RACHID",     "OMAR",  "BILAL", "AMINE",  "HICHAM",       "KHALED",     "MUSTAPHA",
    "YOUCEF",  "ABDELKADER", "RIAD",  "ILYES", "SALIM",  "FARID",        "DJAMEL",     "HAMZA",
    "ADEL",    "REDOUANE",   "TAREK", "MEHDI", "ANIS",   "ABDERRAHMANE", "NOUREDDINE", "AMAR",
};
const std::array kMaghrebiWomen = {
    "FATIMA", "AMINA",   "KHADIDJA", "NADIA",  "SAMIRA", "LEILA",  "YASMINE", "MERIEM",
    "SOUAD",  "NASSIMA", "HOURIA",   "SARAH",  "INES",   "LINA",   "DJAMILA", "ZOHRA",
    "IMENE",  "RYM",     "WAFA",     "KAHINA", "LYNDA",  "SONIA",  "AICHA",   "HAFSA",
    "ASMA",   "MALIKA",  "NORA",     "SIHAM",  "FERIEL", "CHAIMA",
};

// The two-digit wilaya field goes into the social security number, next to the city in the
// address.
struct City {
    const char* name;
    int wilaya;
};
// One city is picked per patient and used for both its address and its number.
const std::array kCities = {
    City{"ALGER", 16},      City{"ORAN", 31},       City{"CONSTANTINE", 25}, City{"BLIDA", 9},
    City{"TIZI OUZOU", 15}, City{"BEJAIA", 6},      City{"SETIF", 19},       City{"ANNABA", 23},
    City{"TLEMCEN", 13},    City{"BATNA", 5},       City{"BOUMERDES", 35},   City{"TIPAZA", 42},
    City{"MEDEA", 26},      City{"MOSTAGANEM", 27}, City{"CHLEF", 2},        City{"BISKRA", 7},
};
const std::array kStreets = {
    "RUE DIDOUCHE MOURAD",
    "RUE LARBI BEN M'HIDI",
    "RUE HASSIBA BEN BOUALI",
    "BOULEVARD DES MARTYRS",
    "RUE AHMED ZABANA",
    "RUE EMIR ABDELKADER",
    "AVENUE DE L'INDEPENDANCE",
    "RUE COLONEL AMIROUCHE",
    "RUE KRIM BELKACEM",
    "RUE MOHAMED KHEMISTI",
    "CHEMIN DES PINS",
    "RUE VICTOR HUGO",
    "RUE PASTEUR",
    "RUE MOSTEFA BEN BOULAID",
    "BOULEVARD DE LA SOUMMAM",
    "RUE DES FRERES BOUADOU",
};

// A job in its masculine and feminine forms, chosen by the patient's sex.
struct Trade {
    const char* man;
    const char* woman;
};
const std::array kTrades = {
    Trade{"COMMERCANT", "COMMERCANTE"},
    Trade{"FONCTIONNAIRE", "FONCTIONNAIRE"},
    Trade{"ENSEIGNANT", "ENSEIGNANTE"},
    Trade{"INGENIEUR", "INGENIEURE"},
    Trade{"INFIRMIER", "INFIRMIERE"},
    Trade{"CHAUFFEUR", "SECRETAIRE"},
    Trade{"AGRICULTEUR", "AGRICULTRICE"},
    Trade{"COMPTABLE", "COMPTABLE"},
    Trade{"MENUISIER", "COUTURIERE"},
    Trade{"ELECTRICIEN", "PHARMACIENNE"},
    Trade{"MACON", "AVOCATE"},
    Trade{"POLICIER", "SAGE-FEMME"},
    Trade{"BOULANGER", "COIFFEUSE"},
    Trade{"ARCHITECTE", "ARCHITECTE"},
    Trade{"SANS PROFESSION", "FEMME AU FOYER"},
    Trade{"MECANICIEN", "BIOLOGISTE"},
};

// Drawn for patients aged 45 or more with probability 0.35; DemoData overwrites this choice for
// its own patients.
const std::array kChronic = {"HTA", "DIABETE TYPE 2", "ASTHME", "HYPOTHYROIDIE",
                             "HYPERCHOLESTEROLEMIE"};
const std::array kAllergies = {"PENICILLINE", "ASPIRINE", "POLLENS", "IODE", "ARACHIDE"};
const std::array kMailHosts = {"@gmail.com", "@yahoo.fr", "@hotmail.com", "@outlook.fr"};

// Letters and dots only: "JÉRÔME" gives "jerome".
QString mailPart(const QString& name) {
    // NFD splits an accented letter into its base letter and a combining mark, and the test drops
    // the mark, spaces and apostrophes: "AIT AHMED" gives "aitahmed".
    QString ascii;
    for (const QChar c : name.normalized(QString::NormalizationForm_D))
        if (c.isLetter() && c.unicode() < 128)
            ascii += c.toLower();
    return ascii;
}

// Where a year's numbering stands: its highest number and its latest registration.
struct YearState {
    int lastNumber = 0;
    QDate lastRegistered;
};

// count consecutive numbers from first in year, registered from from to to.
struct Batch {
    int year;
    int first;
    int count;
    QDate from;
    QDate to;
};

} // namespace

PatientGenerator::PatientGenerator(unsigned seed)
    : random_(seed) {}

// Both bounds are inclusive.
int PatientGenerator::uniform(int low, int high) {
    return std::uniform_int_distribution<int>(low, high)(random_);
}

bool PatientGenerator::chance(double probability) {
    return std::bernoulli_distribution(probability)(random_);
}

// Returns the element by reference; the list must not be empty.
template <typename List> auto PatientGenerator::pick(const List& list) -> decltype(list[0]) {
    return list[static_cast<size_t>(uniform(0, static_cast<int>(std::size(list)) - 1))];
}

// The year is zero-padded to four digits: number 7 in year 812 gives "7/0812".
QString PatientGenerator::code(int number, int year) {
    return QStringLiteral("%1/%2").arg(number).arg(year, 4, 10, QLatin1Char('0'));
}

PatientGenerator::Patient PatientGenerator::make(int number, const QDate& registered) {
    Patient p;
    p.code = code(number, registered.year());
    p.enregistrement = registered;

    // Each draw below happens on every call in this order, except those inside conditions, which
    // are skipped when the condition fails.
    const bool maghrebi = chance(0.6);
    const bool male = chance(0.5);
    const bool maghrebiFirstName = chance(0.9) ? maghrebi : !maghrebi;
    p.nom = QString::fromUtf8(maghrebi ? pick(kMaghrebiNames) : pick(kFrenchNames));
    if (male)
        p.prenom = QString::fromUtf8(maghrebiFirstName ? pick(kMaghrebiMen) : pick(kFrenchMen));
    else
        p.prenom = QString::fromUtf8(maghrebiFirstName ? pick(kMaghrebiWomen) : pick(kFrenchWomen));
    p.sexe = male ? "MASCULIN" : "FEMININ";

    // Bands 0-17, 18-54, 55-84 and 85-99 give ages 0-15, 16-40, 41-65 and 66-92.
    const int band = uniform(0, 99);
    const int age = band < 18   ? uniform(0, 15)
                    : band < 55 ? uniform(16, 40)
                    : band < 85 ? uniform(41, 65)
                                : uniform(66, 92);
    // Birth falls up to 364 days before the age's anniversary, so at registration the patient is
    // `age` years old.
    p.naissance = registered.addYears(-age).addDays(-uniform(0, 364));

    // Under 22 always MELLE, 22 to 34 either at even odds, older MME.
    if (age < 16)
        p.civilite = "ENFANT";
    else if (male)
        p.civilite = "MR";
    else
        p.civilite = age < 22 ? "MELLE" : age < 35 && chance(0.5) ? "MELLE" : "MME";

    // A 0, then 5, 6 or 7, then eight zero-padded digits: always ten digits.
    if (chance(0.85))
        p.portable = QStringLiteral("0%1%2")
                         .arg(pick(std::array{5, 6, 7}))
                         .arg(uniform(0, 99999999), 8, 10, QLatin1Char('0'));

    const City& city = pick(kCities);
    p.adresse = QStringLiteral("%1 %2, %3")
                    .arg(uniform(1, 120))
                    .arg(QString::fromUtf8(pick(kStreets)), QString::fromUtf8(city.name));

    if (age >= 18 && chance(0.9)) {
        // Sex, birth year, wilaya, then the registration year and number: unique for every
        // code of a century, and a check digit.
        QString digits = QStringLiteral("%1%2%3%4%5")
                             .arg(male ? 1 : 2)
                             .arg(p.naissance.year() % 100, 2, 10, QLatin1Char('0'))
                             .arg(city.wilaya, 2, 10, QLatin1Char('0'))
                             .arg(registered.year() % 100, 2, 10, QLatin1Char('0'))
                             .arg(number, 4, 10, QLatin1Char('0'));
        int sum = 0;
        for (const QChar c : digits)
            sum += c.digitValue();
        p.securiteSociale = digits + QString::number(sum % 10);
    }

    // Order matters: a patient aged 60 or more who misses the 0.7 draw falls through to a trade,
    // and children under 6 get no profession.
    if (age >= 60 && chance(0.7))
        p.profession = male ? "RETRAITE" : "RETRAITEE";
    else if (age >= 6 && age < 18)
        p.profession = male ? "ECOLIER" : "ECOLIERE";
    else if (age >= 18 && age < 25 && chance(0.5))
        p.profession = male ? "ETUDIANT" : "ETUDIANTE";
    else if (age >= 18) {
        const Trade& trade = pick(kTrades);
        p.profession = QString::fromUtf8(male ? trade.man : trade.woman);
    }

    // 16 to 59, one in four; an address longer than 30 characters is dropped, not shortened.
    if (age >= 16 && age < 60 && chance(0.25)) {
        const QString mail =
            mailPart(p.prenom) + '.' + mailPart(p.nom) + QString::fromUtf8(pick(kMailHosts));
        if (mail.size() <= 30)
            p.email = mail;
    }
    // Patients under 16 keep the default smoker field.
    if (age >= 16)
        p.fumeur = chance(male ? 0.35 : 0.08) ? "OUI" : "NON";
    if (age >= 45 && chance(0.35)) {
        p.pathologie = QString::fromUtf8(pick(kChronic));
        p.antecedentsMedicaux = p.pathologie;
    }
    if (chance(0.07))
        p.allergie = QString::fromUtf8(pick(kAllergies));
    return p;
}

// Adds count patients after those already in db, spread from since (or each year's start) up to
// today.
bool PatientGenerator::generate(QSqlDatabase db, int count, const QDate& today,
                                const Progress& progress, QString* error, const QDate& since) {
    QMap<int, YearState> years;
    // Called for each existing patient with its code and registration date.
    auto known = [&years](const QString& code, const QDate& registered) {
        const int slash = code.indexOf('/');
        bool numberOk = false;
        bool yearOk = false;
        const int number = code.left(slash).toInt(&numberOk);
        const int year = code.mid(slash + 1).toInt(&yearOk);
        // A code the patient file would not have made takes no number.
        if (slash < 0 || !numberOk || !yearOk)
            return;
        YearState& state = years[year];
        state.lastNumber = std::max(state.lastNumber, number);
        // Only a registration inside the code's own year moves that year's latest date.
        if (registered.isValid() && registered.year() == year &&
            (!state.lastRegistered.isValid() || registered > state.lastRegistered))
            state.lastRegistered = registered;
    };
    if (!DemoQueries::patientCodes(db, known, error))
        return false;

    // How many each year takes: first each year's share of the days since `since`, then what
    // is left from this year backwards.
    QMap<int, int> takes;
    int planned = 0;
    // Numbers still free in a year once existing codes and planned takes are counted.
    auto room = [&years, &takes](int year) {
        return kMaxNumberPerYear - years.value(year).lastNumber - takes.value(year);
    };
    // Each year gets its share of the days. count 100, since 1 December, today 30 January: 61
    // days, so the old year takes int(100 * 31 / 61) = 50 and the new one int(100 * 30 / 61) = 49;
    // the loop below adds the last one to this year.
    if (since.isValid() && since <= today) {
        const double days = double(since.daysTo(today) + 1);
        for (int year = since.year(); year <= today.year(); ++year) {
            const QDate first = std::max(since, QDate(year, 1, 1));
            const QDate last = std::min(today, QDate(year, 12, 31));
            const int share = int(double(count) * double(first.daysTo(last) + 1) / days);
            const int take = std::max(0, std::min(room(year), share));
            takes[year] += take;
            planned += take;
        }
    }
    // Fills what the shares left, from this year backwards, skipping full years; after 150 years
    // back it gives up.
    for (int year = today.year(); planned < count; --year) {
        if (year < today.year() - 150) {
            *error = QStringLiteral("Plus aucun code patient libre pour %1 patients")
                         .arg(count - planned);
            return false;
        }
        const int take = std::min(room(year), count - planned);
        if (take <= 0)
            continue;
        takes[year] += take;
        planned += take;
    }
    std::vector<Batch> batches;
    // QMap iterates its keys in order, so the oldest year's batch is inserted first.
    for (auto at = takes.cbegin(); at != takes.cend(); ++at) {
        const int year = at.key();
        if (at.value() == 0)
            continue;
        const YearState state = years.value(year);
        // Starts at 1 January, or at since in since's year, but not before the year's latest
        // existing registration, and never after to.
        QDate from(year, 1, 1);
        if (since.isValid() && since.year() == year)
            from = since;
        if (state.lastRegistered.isValid())
            from = std::max(from, state.lastRegistered);
        const QDate to = year == today.year() ? today : QDate(year, 12, 31);
        // Numbering continues after the year's highest existing number.
        batches.push_back({year, state.lastNumber + 1, at.value(), std::min(from, to), to});
    }

    int done = 0;
    // Rolls back only the open transaction; committed batches stay, and the message gives their
    // count.
    auto fail = [&](const QString& text) {
        db.rollback();
        *error = done > 0
                     ? QStringLiteral("%1 (%2 patients ajoutés avant l'erreur)").arg(text).arg(done)
                     : text;
        return false;
    };
    int inTransaction = 0;
    std::unique_ptr<DemoQueries::PatientInsert> insert;
    QString beginError;
    // Opens a transaction and prepares a fresh insert in it; its failure text goes to beginError.
    auto begin = [&]() {
        if (!db.transaction()) {
            beginError = db::errorText(db.lastError());
            return false;
        }
        // The driver ties a prepared statement to the transaction it was prepared in.
        insert = std::make_unique<DemoQueries::PatientInsert>(db);
        return insert->prepare(&beginError);
    };
    if (!begin())
        return fail(beginError);

    for (const Batch& batch : batches) {
        // Registration dates spread evenly: the first on from, the later ones before to; when from
        // equals to, all share that date.
        const qint64 days = batch.from.daysTo(batch.to);
        for (int i = 0; i < batch.count; ++i) {
            const QDate registered = batch.from.addDays(days * i / batch.count);
            const Patient patient = make(batch.first + i, registered);
            QString why;
            if (!insert->insert(patient, &why))
                return fail(QStringLiteral("%1 : %2").arg(patient.code, why));
            // Totals are merged after each commit, outside any transaction; the next one opens
            // only if patients remain.
            if (++inTransaction == kBatchSize) {
                if (!db.commit())
                    return fail(db::errorText(db.lastError()));
                if (QString why; !PatientQueries::mergePatientTotals(db, &why))
                    return fail(why);
                done += inTransaction;
                inTransaction = 0;
                if (progress)
                    progress(done, count);
                if (done < count && !begin())
                    return fail(beginError);
            }
        }
    }
    // Commits the last partial batch, which the loop left open.
    if (inTransaction > 0) {
        if (!db.commit())
            return fail(db::errorText(db.lastError()));
        if (QString why; !PatientQueries::mergePatientTotals(db, &why))
            return fail(why);
        done += inTransaction;
        if (progress)
            progress(done, count);
    }
    return true;
}
