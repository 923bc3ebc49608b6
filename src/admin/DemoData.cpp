/*
 * Fills a database with a demo practice in one transaction. Demo::run first checks that there are
 * no patients, then inserts the generated patients, the medicine catalogue and two doctors. It
 * then plans visits and follow-up appointments in memory and writes each visit's consultation,
 * prescription, analyses, appointment and bill before adding the two users. One std::mt19937
 * seeded from today's Julian day drives every choice here, and PatientGenerator is seeded from the
 * year, so the output depends on the order of every draw; reordering calls changes the practice
 * produced. Any failure rolls back everything written.
 */
#include "admin/DemoData.h"

#include "admin/AdminTool.h"
#include "admin/PatientGenerator.h"
#include "data/DemoQueries.h"
#include "db/Sql.h"

#include <QDateTime>
#include <QTime>

#include <algorithm>
#include <array>
#include <random>
#include <tuple>
#include <vector>

namespace {

using DemoData::Summary;

// Number of patients inserted; patients() spreads their registration dates evenly by i / kPatients
// over the days of the year so far.
constexpr int kPatients = 36;

// A catalogue entry: the name that prescription lines refer to, and its active substance.
struct Medicine {
    const char* brand;
    const char* dci;
};
// Inserted in this order by catalogue(); every medicine named in a Line of kScenarios is one of
// these names.
const std::array kCatalogue = {
    Medicine{"DOLIPRANE 1000 MG", "PARACETAMOL"},
    Medicine{"DOLIPRANE 2,4 % SUSPENSION BUVABLE", "PARACETAMOL"},
    Medicine{"EFFERALGAN 500 MG", "PARACETAMOL"},
    Medicine{"CLAMOXYL 1 G", "AMOXICILLINE"},
    Medicine{"CLAMOXYL 250 MG/5 ML SUSPENSION BUVABLE", "AMOXICILLINE"},
    Medicine{"AUGMENTIN 1 G/125 MG", "AMOXICILLINE / ACIDE CLAVULANIQUE"},
    Medicine{"ZITHROMAX 250 MG", "AZITHROMYCINE"},
    Medicine{"ORELOX 100 MG", "CEFPODOXIME"},
    Medicine{"CIFLOX 500 MG", "CIPROFLOXACINE"},
    Medicine{"FLAGYL 500 MG", "METRONIDAZOLE"},
    Medicine{"MONURIL 3 G", "FOSFOMYCINE TROMETAMOL"},
    Medicine{"AMLOR 5 MG", "AMLODIPINE"},
    Medicine{"COVERSYL 5 MG", "PERINDOPRIL"},
    Medicine{"APROVEL 150 MG", "IRBESARTAN"},
    Medicine{"TENORMINE 50 MG", "ATENOLOL"},
    Medicine{"LASILIX 40 MG", "FUROSEMIDE"},
    Medicine{"GLUCOPHAGE 850 MG", "METFORMINE"},
    Medicine{"DIAMICRON 30 MG", "GLICLAZIDE"},
    Medicine{"LANTUS 100 UI/ML", "INSULINE GLARGINE"},
    Medicine{"TAHOR 20 MG", "ATORVASTATINE"},
    Medicine{"KARDEGIC 75 MG", "ACETYLSALICYLATE DE LYSINE"},
    Medicine{"PLAVIX 75 MG", "CLOPIDOGREL"},
    Medicine{"INEXIUM 20 MG", "ESOMEPRAZOLE"},
    Medicine{"MOPRAL 20 MG", "OMEPRAZOLE"},
    Medicine{"GAVISCON SUSPENSION BUVABLE", "ALGINATE DE SODIUM / BICARBONATE DE SODIUM"},
    Medicine{"SPASFON 80 MG", "PHLOROGLUCINOL"},
    Medicine{"SMECTA 3 G", "DIOSMECTITE"},
    Medicine{"MOTILIUM 10 MG", "DOMPERIDONE"},
    Medicine{"VOLTARENE 50 MG", "DICLOFENAC"},
    Medicine{"PROFENID 100 MG", "KETOPROFENE"},
    Medicine{"BRUFEN 400 MG", "IBUPROFENE"},
    Medicine{"COLTRAMYL 4 MG", "THIOCOLCHICOSIDE"},
    Medicine{"VENTOLINE 100 MCG/DOSE", "SALBUTAMOL"},
    Medicine{"SERETIDE 250/50 MCG", "FLUTICASONE / SALMETEROL"},
    Medicine{"AERIUS 5 MG", "DESLORATADINE"},
    Medicine{"CLARITYNE 10 MG", "LORATADINE"},
    Medicine{"SOLUPRED 20 MG", "PREDNISOLONE"},
    Medicine{"CELESTENE 0,05 % SOLUTION BUVABLE", "BETAMETHASONE"},
    Medicine{"LEVOTHYROX 50 MCG", "LEVOTHYROXINE SODIQUE"},
    Medicine{"TARDYFERON 80 MG", "SULFATE FERREUX"},
    Medicine{"SPECIAFOLDINE 5 MG", "ACIDE FOLIQUE"},
    Medicine{"UVEDOSE 100 000 UI", "COLECALCIFEROL"},
    Medicine{"XANAX 0,25 MG", "ALPRAZOLAM"},
    Medicine{"DEROXAT 20 MG", "PAROXETINE"},
    Medicine{"HELICIDINE 10 % SIROP", "HELICIDINE"},
    Medicine{"TOPLEXIL 0,33 MG/ML SIROP", "OXOMEMAZINE"},
    Medicine{"RHINOFLUIMUCIL", "ACETYLCYSTEINE / TUAMINOHEPTANE"},
    Medicine{"FUCIDINE 2 % CREME", "ACIDE FUSIDIQUE"},
    Medicine{"DAFLON 500 MG", "DIOSMINE / HESPERIDINE"},
};

// One prescription line; the posologie text is written as it stands.
struct Line {
    const char* medicine; // a brand of kCatalogue
    const char* posologie;
};

// Which patients a scenario fits: Child only those whose civilite is ENFANT, Woman only female
// non-children, Adult any other patient.
enum class Who { Adult, Woman, Child };

// A consultation template whose texts are copied into every visit that uses it; an empty string is
// written as is.
struct Scenario {
    Who who;
    // Non-null marks a chronic scenario, chosen only as a patient's condition in patients(); the
    // null ones form the pool of everyday visits in planVisits().
    const char* pathologie; // the chronic condition it follows, if any
    const char* motif;
    const char* clinique;
    const char* paraclinique;
    const char* diagnostic;
    // An empty list writes no prescription at all for the visit.
    std::vector<Line> ordonnance;
    // Each entry becomes one analysis row dated on the visit.
    std::vector<const char*> analyses;
    // Null means no follow-up: planAppointments() skips a latest visit whose scenario has none.
    const char* rdv; // the note of a follow-up appointment
};

// clang-format off
const std::vector<Scenario> kScenarios = {
    // Chronic conditions, seen again and again.
    {Who::Adult, "HTA", "CONTROLE TENSIONNEL, CEPHALEES OCCASIONNELLES",
     "TA 150/90 MMHG, FC 78/MIN, AUSCULTATION CARDIAQUE NORMALE",
     "ECG : RYTHME SINUSAL REGULIER", "HTA ESSENTIELLE",
     {{"AMLOR 5 MG", "1 CP LE MATIN"}, {"KARDEGIC 75 MG", "1 SACHET A MIDI"}},
     {"CREATININEMIE", "IONOGRAMME SANGUIN"}, "CONTROLE TENSIONNEL"},
    {Who::Adult, "DIABETE TYPE 2", "SUIVI DIABETE, POLYURIE",
     "POIDS 84 KG, TA 130/80 MMHG, PIEDS SANS LESION", "GLYCEMIE CAPILLAIRE 1,62 G/L",
     "DIABETE TYPE 2 DESEQUILIBRE",
     {{"GLUCOPHAGE 850 MG", "1 CP MATIN ET SOIR AU MILIEU DES REPAS"},
      {"DIAMICRON 30 MG", "1 CP LE MATIN"}},
     {"HBA1C", "GLYCEMIE A JEUN", "BILAN LIPIDIQUE"}, "RESULTATS HBA1C"},
    {Who::Adult, "ASTHME", "GENE RESPIRATOIRE NOCTURNE", "SIBILANTS DIFFUS, SPO2 97 %",
     "DEBIT EXPIRATOIRE DE POINTE 320 L/MIN", "ASTHME PARTIELLEMENT CONTROLE",
     {{"SERETIDE 250/50 MCG", "1 INHALATION MATIN ET SOIR"},
      {"VENTOLINE 100 MCG/DOSE", "2 BOUFFEES EN CAS DE GENE"}},
     {}, "EVALUATION DU TRAITEMENT DE FOND"},
    {Who::Woman, "HYPOTHYROIDIE", "ASTHENIE, FRILOSITE, PRISE DE POIDS",
     "POULS 62/MIN, THYROIDE NON PALPABLE", "", "HYPOTHYROIDIE",
     {{"LEVOTHYROX 50 MCG", "1 CP LE MATIN A JEUN"}}, {"TSH", "FT4"}, "CONTROLE TSH"},
    {Who::Adult, "HYPERCHOLESTEROLEMIE", "BILAN LIPIDIQUE PERTURBE", "TA 130/85 MMHG, IMC 28",
     "LDL CHOLESTEROL 1,90 G/L", "HYPERCHOLESTEROLEMIE", {{"TAHOR 20 MG", "1 CP LE SOIR"}},
     {"BILAN LIPIDIQUE", "TRANSAMINASES"}, "CONTROLE DU BILAN LIPIDIQUE"},
    // Everyday visits.
    {Who::Adult, nullptr, "ODYNOPHAGIE, FIEVRE A 38,5",
     "AMYGDALES ERYTHEMATEUSES, ADENOPATHIES SOUS-MANDIBULAIRES", "", "ANGINE ERYTHEMATEUSE",
     {{"CLAMOXYL 1 G", "1 CP MATIN ET SOIR PENDANT 6 JOURS"},
      {"DOLIPRANE 1000 MG", "1 CP 3 FOIS PAR JOUR SI FIEVRE"}},
     {}, "CONTROLE APRES TRAITEMENT"},
    {Who::Adult, nullptr, "TOUX PRODUCTIVE DEPUIS 5 JOURS", "RALES BRONCHIQUES, T 37,8",
     "", "BRONCHITE AIGUE",
     {{"HELICIDINE 10 % SIROP", "1 CUILLERE A SOUPE 3 FOIS PAR JOUR"},
      {"DOLIPRANE 1000 MG", "1 CP 3 FOIS PAR JOUR SI FIEVRE"}},
     {}, "CONTROLE AUSCULTATION PULMONAIRE"},
    {Who::Adult, nullptr, "DIARRHEE, VOMISSEMENTS DEPUIS 24 H",
     "ABDOMEN SOUPLE, DOULEUR DIFFUSE, PAS DE DESHYDRATATION", "", "GASTRO-ENTERITE AIGUE",
     {{"SMECTA 3 G", "1 SACHET 3 FOIS PAR JOUR"}, {"SPASFON 80 MG", "2 CP EN CAS DE DOULEUR"},
      {"MOTILIUM 10 MG", "1 CP AVANT LES REPAS"}},
     {}, nullptr},
    {Who::Adult, nullptr, "DOULEUR LOMBAIRE APRES UN EFFORT",
     "CONTRACTURE PARAVERTEBRALE, LASEGUE NEGATIF", "", "LOMBALGIE AIGUE",
     {{"VOLTARENE 50 MG", "1 CP MATIN ET SOIR PENDANT 5 JOURS"},
      {"COLTRAMYL 4 MG", "2 CP MATIN ET SOIR"}, {"INEXIUM 20 MG", "1 CP LE SOIR"}},
     {}, "REEVALUATION DE LA DOULEUR"},
    {Who::Woman, nullptr, "BRULURES MICTIONNELLES", "APYRETIQUE, FOSSES LOMBAIRES LIBRES",
     "BANDELETTE URINAIRE : NITRITES POSITIFS", "CYSTITE AIGUE",
     {{"MONURIL 3 G", "1 SACHET EN PRISE UNIQUE LE SOIR"}}, {"ECBU"}, "RESULTAT ECBU"},
    {Who::Adult, nullptr, "BRULURES EPIGASTRIQUES, PYROSIS", "ABDOMEN SOUPLE ET INDOLORE", "",
     "REFLUX GASTRO-OESOPHAGIEN",
     {{"INEXIUM 20 MG", "1 CP LE MATIN A JEUN PENDANT 4 SEMAINES"},
      {"GAVISCON SUSPENSION BUVABLE", "1 SACHET APRES LES REPAS"}},
     {}, "EVALUATION DU TRAITEMENT"},
    {Who::Adult, nullptr, "ETERNUEMENTS, RHINORRHEE CLAIRE", "MUQUEUSE NASALE PALE", "",
     "RHINITE ALLERGIQUE", {{"AERIUS 5 MG", "1 CP PAR JOUR PENDANT 1 MOIS"}}, {}, nullptr},
    {Who::Adult, nullptr, "FIEVRE, COURBATURES, CEPHALEES",
     "T 39, AUSCULTATION PULMONAIRE NORMALE", "", "SYNDROME GRIPPAL",
     {{"DOLIPRANE 1000 MG", "1 CP 3 FOIS PAR JOUR"},
      {"RHINOFLUIMUCIL", "2 PULVERISATIONS 3 FOIS PAR JOUR"}},
     {}, nullptr},
    {Who::Adult, nullptr, "BILAN DE SANTE ANNUEL", "EXAMEN CLINIQUE NORMAL, TA 120/75 MMHG", "",
     "BILAN SYSTEMATIQUE", {},
     {"FNS", "GLYCEMIE A JEUN", "BILAN LIPIDIQUE", "CREATININEMIE"}, "RESULTATS DU BILAN"},
    {Who::Woman, nullptr, "ASTHENIE, ESSOUFFLEMENT A L'EFFORT", "PALEUR CUTANEO-MUQUEUSE",
     "HEMOGLOBINE 9,8 G/DL", "ANEMIE FERRIPRIVE",
     {{"TARDYFERON 80 MG", "1 CP PAR JOUR PENDANT 3 MOIS"},
      {"SPECIAFOLDINE 5 MG", "1 CP PAR JOUR"}},
     {"FNS", "FERRITINE"}, "CONTROLE FNS"},
    {Who::Adult, nullptr, "TROUBLES DU SOMMEIL, ANXIETE", "EXAMEN SOMATIQUE NORMAL", "",
     "TROUBLE ANXIEUX", {{"XANAX 0,25 MG", "1 CP LE SOIR PENDANT 15 JOURS"}}, {},
     "REEVALUATION"},
    // Children.
    {Who::Child, nullptr, "FIEVRE, RHINORRHEE, TOUX", "PHARYNX ERYTHEMATEUX, TYMPANS NORMAUX",
     "", "RHINOPHARYNGITE",
     {{"DOLIPRANE 2,4 % SUSPENSION BUVABLE", "1 DOSE-POIDS TOUTES LES 6 HEURES"},
      {"TOPLEXIL 0,33 MG/ML SIROP", "1 CUILLERE A CAFE LE SOIR"}},
     {}, nullptr},
    {Who::Child, nullptr, "OTALGIE DROITE, FIEVRE", "TYMPAN DROIT CONGESTIF ET BOMBE", "",
     "OTITE MOYENNE AIGUE",
     {{"CLAMOXYL 250 MG/5 ML SUSPENSION BUVABLE", "1 DOSE-POIDS 2 FOIS PAR JOUR 8 JOURS"},
      {"DOLIPRANE 2,4 % SUSPENSION BUVABLE", "1 DOSE-POIDS TOUTES LES 6 HEURES"}},
     {}, "CONTROLE DES TYMPANS"},
    {Who::Child, nullptr, "VOMISSEMENTS, SELLES LIQUIDES", "ENFANT TONIQUE, BIEN HYDRATE", "",
     "GASTRO-ENTERITE", {{"SMECTA 3 G", "1 SACHET 2 FOIS PAR JOUR"}}, {}, nullptr},
    {Who::Child, nullptr, "CONTROLE DE CROISSANCE", "POIDS ET TAILLE NORMAUX POUR L'AGE", "",
     "ENFANT EN BONNE SANTE",
     {{"UVEDOSE 100 000 UI", "1 AMPOULE A RENOUVELER DANS 3 MOIS"}}, {"FNS"},
     "CONTROLE DE CROISSANCE"},
};
// clang-format on

const std::array kSurgery = {"APPENDICECTOMIE", "CHOLECYSTECTOMIE", "CESARIENNE",
                             "AMYGDALECTOMIE DANS L'ENFANCE", "CURE DE HERNIE INGUINALE"};
// Drawn for any patient with probability 0.4; the surgery list above is drawn only for adults,
// with its caesarean entry replaced by the first one for men.
const std::array kFamily = {"PERE DIABETIQUE", "MERE HYPERTENDUE", "FRERE ASTHMATIQUE",
                            "PERE DECEDE D'UN INFARCTUS", "MERE HYPOTHYROIDIENNE"};

// One bill line; bill() sums the amounts into the bill's total.
struct Invoice {
    const char* designation;
    double amount;
};

// A consultation planned in memory before anything is written, so that all visits can be sorted by
// time first.
struct Visit {
    // Index into patients_ and conditions_, which run in parallel.
    int patient = 0;
    QDate date;
    QTime time;
    const Scenario* scenario = nullptr;
    int doctor = 0; // index into the doctors
    // Stays invalid unless planAppointments() sets it; only a valid date produces an appointment
    // row.
    QDate nextAppointment;
    // Set by addConsultation in visits(), then used as the key that the prescription, analyses,
    // appointment and bill hang on.
    qint64 code = 0;
};

// State of one load. Its steps must run in run()'s order, because each later step indexes into
// doctors_, patients_, conditions_ and visits_ as filled by the earlier ones.
class Demo {
public:
    // Seeding with the Julian day makes the same date draw the same sequence of numbers.
    Demo(QSqlDatabase db, const QDate& today, QString* error)
        : db_(db)
        , today_(today)
        , error_(error)
        , random_(static_cast<unsigned>(today.toJulianDay())) {}

    bool run(const QString& secretaryPassword, const QString& doctorPassword, Summary* summary);

private:
    // Both bounds are inclusive: uniform(2, 4) gives 2, 3 or 4.
    int uniform(int low, int high) {
        return std::uniform_int_distribution<int>(low, high)(random_);
    }
    // True with the given probability; every call consumes random state, so skipping one shifts
    // all later draws.
    bool chance(double probability) { return std::bernoulli_distribution(probability)(random_); }

    bool catalogue();
    bool doctors();
    bool patients();
    void planVisits();
    void planAppointments();
    bool visits();
    bool bill(const Visit& visit);

    QSqlDatabase db_;
    QDate today_;
    // Each step writes its failure message here and returns false, and run() then rolls back.
    QString* error_;
    std::mt19937 random_;
    // Counted as rows are written, and handed to the caller only after the commit succeeds.
    Summary summary_;
    // Doctor keys in insertion order: Visit::doctor 0 is the first listed doctor, 1 the second.
    std::vector<qint64> doctors_;
    std::vector<PatientGenerator::Patient> patients_;
    // Its null entries are the patients without a condition.
    std::vector<const Scenario*> conditions_; // per patient, its chronic condition or none
    std::vector<Visit> visits_;
};

// Inserts every entry in order, stopping at the first failure.
bool Demo::catalogue() {
    for (const Medicine& m : kCatalogue) {
        if (!DemoQueries::addMedicine(db_, m.brand, m.dci, error_))
            return false;
        ++summary_.medicines;
    }
    return true;
}

bool Demo::doctors() {
    // Order matters: planVisits() sends most children to index 1 and most others to index 0, and
    // run() ties DOCTEUR to the front one.
    const DemoQueries::Doctor list[] = {
        {"HAMMOUDI", "KARIM", "MEDECINE GENERALE", "14 RUE DIDOUCHE MOURAD, ALGER", "0661234567",
         "023456789", "cabinet.hammoudi@gmail.com"},
        {"LEMAIRE", "CLAIRE", "PEDIATRIE", "14 RUE DIDOUCHE MOURAD, ALGER", "0550987654",
         "023456790", "dr.lemaire@gmail.com"},
    };
    for (const DemoQueries::Doctor& d : list) {
        qint64 code = 0;
        if (!DemoQueries::addDoctor(db_, d, &code, error_))
            return false;
        // Keeps the key returned by addDoctor, not the list position.
        doctors_.push_back(code);
        ++summary_.doctors;
    }
    return true;
}

// Inserts kPatients generated patients through one prepared statement, choosing a chronic
// condition for some and filling in their histories.
bool Demo::patients() {
    int existing = 0;
    if (!DemoQueries::patientCount(db_, &existing, error_))
        return false;
    // The demo numbers its patients from 1 in the year, so existing patients would collide with
    // its codes.
    if (existing > 0) {
        *error_ = QStringLiteral("La base contient déjà des patients : la démonstration se "
                                 "charge dans une base neuve");
        return false;
    }
    // Registered through the year up to yesterday, so that every patient has a past.
    const QDate first(today_.year(), 1, 1);
    // On 1 March in a common year, daysTo is 59 and span is 58, so patient 35 is registered 58 *
    // 35 / 36 = 56 days after 1 January. On 1 January span is clamped to 0, and every patient is
    // registered that day.
    const qint64 span = std::max<qint64>(0, first.daysTo(today_) - 1);
    // Seeded from the year alone, so names and ages repeat for every load in the same year.
    PatientGenerator generator(static_cast<unsigned>(today_.year()));
    // Prepared once and reused for all kPatients inserts in this transaction.
    DemoQueries::PatientInsert insert(db_);
    if (!insert.prepare(error_))
        return false;
    for (int i = 0; i < kPatients; ++i) {
        // Numbers start at 1, which is why patients() refuses a database that already holds
        // patients.
        PatientGenerator::Patient p = generator.make(i + 1, first.addDays(span * i / kPatients));
        // Age in whole 365-day periods, close enough to pick scenarios.
        const int age = p.naissance.daysTo(today_) / 365;
        const bool woman = p.sexe == "FEMININ";
        // Every third adult lives with a chronic condition that brings him back.
        const Scenario* condition = nullptr;
        // Only patients 0, 3, 6 and so on that are aged 30 or more get a condition; uniform is
        // drawn only for them.
        if (age >= 30 && i % 3 == 0) {
            // Chronic scenarios fitting this patient; this list always holds at least the Adult
            // ones, so it is never empty.
            std::vector<const Scenario*> fitting;
            for (const Scenario& s : kScenarios)
                if (s.pathologie && (s.who == Who::Adult || (s.who == Who::Woman && woman)))
                    fitting.push_back(&s);
            condition = fitting[static_cast<size_t>(uniform(0, int(fitting.size()) - 1))];
        }
        // Overwrites whatever condition the generator drew, so a patient's pathologie is always
        // its scenario's or empty.
        p.pathologie = condition ? condition->pathologie : "";
        p.antecedentsMedicaux = p.pathologie;
        p.antecedentsChirurgicaux =
            age >= 18 && chance(0.3) ? kSurgery[size_t(uniform(0, int(kSurgery.size()) - 1))] : "";
        // A caesarean drawn for a man becomes the list's first entry.
        if (p.antecedentsChirurgicaux == "CESARIENNE" && !woman)
            p.antecedentsChirurgicaux = kSurgery[0];
        p.antecedentsFamiliaux =
            chance(0.4) ? kFamily[size_t(uniform(0, int(kFamily.size()) - 1))] : "";
        // The insert's message is prefixed with the patient's code, as in "12/… : message".
        if (!insert.insert(p, error_)) {
            *error_ = QStringLiteral("%1 : %2").arg(p.code, *error_);
            return false;
        }
        // Pushed only after a successful insert, which keeps patients_ and conditions_ aligned.
        patients_.push_back(p);
        conditions_.push_back(condition);
        ++summary_.patients;
    }
    return true;
}

// Plans each patient's visits: the first on the registration day, the later ones 12 to 75 days
// apart, stopping at the first one that would fall after yesterday.
void Demo::planVisits() {
    const QDate yesterday = today_.addDays(-1);
    for (int i = 0; i < int(patients_.size()); ++i) {
        const PatientGenerator::Patient& p = patients_[size_t(i)];
        const bool child = p.civilite == "ENFANT";
        const bool woman = p.sexe == "FEMININ";
        std::vector<const Scenario*> fitting;
        for (const Scenario& s : kScenarios)
            if (!s.pathologie && (child ? s.who == Who::Child
                                        : s.who == Who::Adult || (s.who == Who::Woman && woman)))
                fitting.push_back(&s);

        // Chronic patients get 2 to 4 visits, others 1 or 2, before the cut at yesterday.
        const int count = conditions_[size_t(i)] ? uniform(2, 4) : uniform(1, 2);
        QDate date = p.enregistrement;
        for (int n = 0; n < count; ++n) {
            // The first visit takes the registration date unchecked; only later ones are cut at
            // yesterday.
            if (n > 0) {
                date = date.addDays(uniform(12, 75));
                if (date > yesterday)
                    break;
            }
            Visit v;
            v.patient = i;
            v.date = date;
            // Steps of five minutes from 8:30: step 0 gives 8:30, step 100 gives 8:30 plus 500
            // minutes, 16:50.
            v.time = QTime(8, 30).addSecs(60 * 5 * uniform(0, 100));
            // A chronic patient comes back for the condition three times in four; chance is not
            // drawn for the others.
            v.scenario = conditions_[size_t(i)] && chance(0.75)
                             ? conditions_[size_t(i)]
                             : fitting[size_t(uniform(0, int(fitting.size()) - 1))];
            // The paediatrician sees the children, the general practitioner the others.
            v.doctor = (child ? chance(0.85) : chance(0.1)) ? 1 : 0;
            visits_.push_back(v);
        }
    }
    // Consultation codes follow the calendar, as the consultation window gives them.
    std::sort(visits_.begin(), visits_.end(), [](const Visit& a, const Visit& b) {
        // visits() inserts in this order, so consultations are written by date then time.
        return std::tie(a.date, a.time) < std::tie(b.date, b.time);
    });
}

// Sets a follow-up date on the latest visit of some patients, chosen by their index.
void Demo::planAppointments() {
    // Each patient's latest visit: a follow-up today for about a third of them, a later one
    // for some others.
    std::vector<int> latest(patients_.size(), -1);
    // visits_ is sorted by date, so the last index seen for a patient is that patient's latest
    // visit.
    for (int v = 0; v < int(visits_.size()); ++v)
        latest[size_t(visits_[size_t(v)].patient)] = v;
    for (int i = 0; i < int(patients_.size()); ++i) {
        // -1 marks a patient with no planned visit.
        if (latest[size_t(i)] < 0)
            continue;
        Visit& visit = visits_[size_t(latest[size_t(i)])];
        // Skips a scenario without a follow-up note, and a visit dated today or later.
        if (!visit.scenario->rdv || visit.date >= today_)
            continue;
        // The modulo 3 test comes first: patient 10 gets today, while patients 0, 5, 15 and 20 get
        // a date 3 to 40 days ahead.
        if (i % 3 == 1)
            visit.nextAppointment = today_;
        else if (i % 5 == 0)
            visit.nextAppointment = today_.addDays(uniform(3, 40));
    }
}

// Writes each planned visit in sorted order: consultation, then any prescription with its lines,
// its analyses, its appointment and, two times in three, a bill.
bool Demo::visits() {
    for (Visit& v : visits_) {
        const PatientGenerator::Patient& patient = patients_[size_t(v.patient)];
        const Scenario& s = *v.scenario;
        const qint64 doctor = doctors_[size_t(v.doctor)];
        // Fills v.code with the consultation's key, which every later row of this visit refers to.
        if (!DemoQueries::addConsultation(db_,
                                          {patient.code, doctor, v.date, v.time, v.nextAppointment,
                                           s.motif, s.clinique, s.paraclinique, s.diagnostic},
                                          &v.code, error_))
            return false;
        ++summary_.consultations;

        // One prescription per consultation, counted once however many lines it holds.
        if (!s.ordonnance.empty()) {
            qint64 ordonnance = 0;
            if (!DemoQueries::addPrescription(db_, v.code, doctor, v.date, &ordonnance, error_))
                return false;
            for (const Line& line : s.ordonnance)
                if (!DemoQueries::addPrescriptionLine(db_, ordonnance, line.medicine,
                                                      line.posologie, error_))
                    return false;
            ++summary_.prescriptions;
        }

        for (const char* analysis : s.analyses) {
            if (!DemoQueries::addAnalysis(db_, v.code, analysis, v.date, error_))
                return false;
            ++summary_.analyses;
        }

        // Only visits that planAppointments() picked carry a valid date; those dated today count
        // in appointmentsToday.
        if (v.nextAppointment.isValid()) {
            if (!DemoQueries::addAppointment(db_, patient.code, doctor, v.code, v.nextAppointment,
                                             s.rdv, error_))
                return false;
            if (v.nextAppointment == today_)
                ++summary_.appointmentsToday;
        }

        // chance is drawn for every visit, and bill() draws more only when it succeeds.
        if (chance(0.65) && !bill(v))
            return false;
    }
    return true;
}

// A bill as the billing window leaves it: its lines, their total, the payment and the
// balance VERSEMENT - TOTAL (negative while the patient owes).
bool Demo::bill(const Visit& v) {
    const PatientGenerator::Patient& patient = patients_[size_t(v.patient)];
    // Every bill starts with this line; the other two are added by chance.
    std::vector<Invoice> lines = {{"AUSCULTATION", 1500}};
    if (chance(0.2))
        lines.push_back({"ECHO", 3000});
    if (chance(0.08))
        lines.push_back({"RADIO", 2500});
    double total = 0;
    for (const Invoice& line : lines)
        total += line.amount;
    // 0 to 74 pays in full, 75 to 89 pays 1000 less (not below zero), 90 to 99 pays nothing. A
    // 1500 bill thus gets 1500, 500 or 0, with a balance of 0, -1000 or -1500.
    const int paying = uniform(0, 99);
    const double versement = paying < 75 ? total : paying < 90 ? std::max(0.0, total - 1000) : 0;

    // Key of the bill, set by addBill and used for the payment stamp and the lines.
    qint64 suivi = 0;
    if (!DemoQueries::addBill(db_, v.code, patient.code, v.date, total, versement, &suivi,
                              error_) ||
        // The journal stamps a payment with the moment it is stored: the demo's came in at
        // the front desk a quarter of an hour after the visit.
        !DemoQueries::stampPayment(db_, suivi, QDateTime(v.date, v.time).addSecs(15 * 60),
                                   "SECRETAIRE", error_))
        return false;
    for (const Invoice& line : lines)
        if (!DemoQueries::addBillLine(db_, suivi, line.designation, patient.code, v.code,
                                      line.amount, error_))
            return false;
    // In the full-payment branch versement is total itself, so this equality holds exactly; since
    // every total is at least 1500, a partial payment never equals it.
    if (versement == total &&
        !DemoQueries::addPaidBill(db_, patient.code, v.code, v.date, total, error_))
        return false;
    ++summary_.bills;
    return true;
}

// Runs every step inside one transaction and copies out the summary only after the commit.
bool Demo::run(const QString& secretaryPassword, const QString& doctorPassword, Summary* summary) {
    if (!db_.transaction()) {
        *error_ = db::errorText(db_.lastError());
        return false;
    }
    // patients() runs first, so its check for existing patients happens before anything is
    // written.
    bool ok = patients() && catalogue() && doctors();
    if (ok) {
        // Planning writes nothing; it only fills visits_ and the appointment dates.
        planVisits();
        planAppointments();
        // The users are added inside the same transaction, so a failure here also undoes the
        // practice.
        ok = visits() &&
             AdminTool::addUser(db_, "SECRETAIRE", secretaryPassword, "SECRETAIRE", error_) &&
             AdminTool::addUser(db_, "DOCTEUR", doctorPassword, "MEDECIN", error_) &&
             // DOCTEUR logs in as the practice's first doctor.
             DemoQueries::setDoctorUser(db_, doctors_.front(), "DOCTEUR", error_);
    }
    // Any failed step ends here, with error_ already set by that step.
    if (!ok) {
        db_.rollback();
        return false;
    }
    if (!db_.commit()) {
        *error_ = db::errorText(db_.lastError());
        db_.rollback();
        return false;
    }
    // The summary is optional; a null pointer skips the copy.
    if (summary)
        *summary = summary_;
    return true;
}

} // namespace

namespace DemoData {

// A new Demo per call, so each load starts from fresh random state seeded by today.
bool load(QSqlDatabase db, const QString& secretaryPassword, const QString& doctorPassword,
          const QDate& today, Summary* summary, QString* error) {
    Demo demo(db, today, error);
    return demo.run(secretaryPassword, doctorPassword, summary);
}

} // namespace DemoData
