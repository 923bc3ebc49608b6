/*
 * Holds the fixed vocabulary of a generated general practice in capitals: substances and their
 * presentations, dosage texts by form, durations, analyses, clinical scenarios, brand name parts,
 * laboratories, bill articles and payment modes. Medicines are never stored as a list. A medicine
 * number splits into substance (fastest), presentation and brand, and the brand splits again into
 * prefix, suffix and laboratory. medicineNumber and brandsWithin compute with the same arithmetic
 * that the generation's SQL spells out in CASE expressions built from these tables in order.
 * Analyses and articles are numbered from 1 because 0 ends their packed fields. Reordering any
 * table changes what an existing number names.
 */
#include "data/PracticeVocabulary.h"

#include <array>

namespace PracticeVocabulary {

namespace {

using F = Form;

// The substances' places in kSubstances, for the pictures below.
enum S {
    // The enumerators give positions in kSubstances, so their order must follow the table's rows:
    // Paracetamol is row 0 and Fosfomycine row 49 of the 50. Scenarios name their substances by
    // these values, and a substance's value is the fastest-varying part of a medicine number.
    Paracetamol,
    Amoxicilline,
    AmoxiClav,
    Azithromycine,
    Cefixime,
    Ciprofloxacine,
    Metronidazole,
    Ibuprofene,
    Diclofenac,
    Ketoprofene,
    Thiocolchicoside,
    Tramadol,
    Amlodipine,
    Perindopril,
    Irbesartan,
    Bisoprolol,
    Furosemide,
    Hydrochlorothiazide,
    Metformine,
    Gliclazide,
    // Insuline is the INSULINE GLARGINE row, whose three presentations are all injectable.
    Insuline,
    Atorvastatine,
    Rosuvastatine,
    // Aspirine is the row named ACETYLSALICYLATE DE LYSINE, with stem CARDI.
    Aspirine,
    Clopidogrel,
    Esomeprazole,
    Omeprazole,
    Alginate,
    Phloroglucinol,
    Diosmectite,
    Domperidone,
    Salbutamol,
    Fluticasone,
    Desloratadine,
    Loratadine,
    Prednisolone,
    Betamethasone,
    Levothyroxine,
    // Fer is the SULFATE FERREUX row.
    Fer,
    AcideFolique,
    Colecalciferol,
    Alprazolam,
    Paroxetine,
    Carbocisteine,
    Oxomemazine,
    // Rhinofluimucil is the ACETYLCYSTEINE / TUAMINOHEPTANE row, whose presentations are all nasal
    // sprays.
    Rhinofluimucil,
    AcideFusidique,
    Diosmine,
    Tobramycine,
    // kSubstanceCount is taken from the table, not from this enum, so a row and its enumerator
    // must be added together at the same place.
    Fosfomycine,
};

// clang-format off
const Substance kSubstances[] = {
    {"PARACETAMOL", "DOL", {{"1 G COMPRIME", F::Comprime}, {"500 MG GELULE", F::Gelule},
        {"2,4 % SUSPENSION BUVABLE", F::Suspension}}},
    {"AMOXICILLINE", "MOX", {{"500 MG GELULE", F::Gelule}, {"1 G COMPRIME", F::Comprime},
        {"250 MG/5 ML SUSPENSION BUVABLE", F::Suspension}}},
    {"AMOXICILLINE / ACIDE CLAVULANIQUE", "CLAV", {{"1 G/125 MG COMPRIME", F::Comprime},
        {"500 MG/62,5 MG SACHET", F::Sachet},
        {"100 MG/12,5 MG/ML SUSPENSION BUVABLE", F::Suspension}}},
    {"AZITHROMYCINE", "THRO", {{"250 MG COMPRIME", F::Comprime}, {"500 MG COMPRIME", F::Comprime},
        {"40 MG/ML SUSPENSION BUVABLE", F::Suspension}}},
    {"CEFIXIME", "FIX", {{"200 MG COMPRIME", F::Comprime}, {"400 MG COMPRIME", F::Comprime},
        {"100 MG/5 ML SUSPENSION BUVABLE", F::Suspension}}},
    {"CIPROFLOXACINE", "FLOX", {{"250 MG COMPRIME", F::Comprime},
        {"500 MG COMPRIME", F::Comprime}, {"750 MG COMPRIME", F::Comprime}}},
    {"METRONIDAZOLE", "NIDA", {{"250 MG COMPRIME", F::Comprime}, {"500 MG COMPRIME", F::Comprime},
        {"125 MG/5 ML SUSPENSION BUVABLE", F::Suspension}}},
    {"IBUPROFENE", "BUPRO", {{"200 MG COMPRIME", F::Comprime}, {"400 MG COMPRIME", F::Comprime},
        {"20 MG/ML SUSPENSION BUVABLE", F::Suspension}}},
    {"DICLOFENAC", "CLOF", {{"50 MG COMPRIME", F::Comprime},
        {"75 MG/3 ML INJECTABLE", F::Injectable}, {"1 % GEL", F::Creme}}},
    {"KETOPROFENE", "KETO", {{"100 MG COMPRIME", F::Comprime},
        {"100 MG SUPPOSITOIRE", F::Suppositoire}, {"2,5 % GEL", F::Creme}}},
    {"THIOCOLCHICOSIDE", "COLCH", {{"4 MG COMPRIME", F::Comprime},
        {"4 MG/2 ML INJECTABLE", F::Injectable}, {"0,25 % POMMADE", F::Creme}}},
    {"TRAMADOL", "TRAM", {{"50 MG GELULE", F::Gelule}, {"100 MG COMPRIME LP", F::Comprime},
        {"100 MG/2 ML INJECTABLE", F::Injectable}}},
    {"AMLODIPINE", "LODI", {{"5 MG COMPRIME", F::Comprime}, {"10 MG COMPRIME", F::Comprime},
        {"5 MG GELULE", F::Gelule}}},
    {"PERINDOPRIL", "PRIL", {{"4 MG COMPRIME", F::Comprime}, {"5 MG COMPRIME", F::Comprime},
        {"10 MG COMPRIME", F::Comprime}}},
    {"IRBESARTAN", "SARTA", {{"75 MG COMPRIME", F::Comprime}, {"150 MG COMPRIME", F::Comprime},
        {"300 MG COMPRIME", F::Comprime}}},
    {"BISOPROLOL", "BISO", {{"2,5 MG COMPRIME", F::Comprime}, {"5 MG COMPRIME", F::Comprime},
        {"10 MG COMPRIME", F::Comprime}}},
    {"FUROSEMIDE", "FURO", {{"20 MG COMPRIME", F::Comprime}, {"40 MG COMPRIME", F::Comprime},
        {"20 MG/2 ML INJECTABLE", F::Injectable}}},
    {"HYDROCHLOROTHIAZIDE", "THIAZ", {{"12,5 MG COMPRIME", F::Comprime},
        {"25 MG COMPRIME", F::Comprime}, {"50 MG COMPRIME", F::Comprime}}},
    {"METFORMINE", "GLUCO", {{"500 MG COMPRIME", F::Comprime}, {"850 MG COMPRIME", F::Comprime},
        {"1000 MG COMPRIME", F::Comprime}}},
    {"GLICLAZIDE", "GLIC", {{"30 MG COMPRIME LM", F::Comprime},
        {"60 MG COMPRIME LM", F::Comprime}, {"80 MG COMPRIME", F::Comprime}}},
    {"INSULINE GLARGINE", "GLAR", {{"100 UI/ML STYLO INJECTABLE", F::Injectable},
        {"100 UI/ML CARTOUCHE INJECTABLE", F::Injectable},
        {"300 UI/ML STYLO INJECTABLE", F::Injectable}}},
    {"ATORVASTATINE", "TORVA", {{"10 MG COMPRIME", F::Comprime}, {"20 MG COMPRIME", F::Comprime},
        {"40 MG COMPRIME", F::Comprime}}},
    {"ROSUVASTATINE", "ROSU", {{"5 MG COMPRIME", F::Comprime}, {"10 MG COMPRIME", F::Comprime},
        {"20 MG COMPRIME", F::Comprime}}},
    {"ACETYLSALICYLATE DE LYSINE", "CARDI", {{"75 MG SACHET", F::Sachet},
        {"160 MG SACHET", F::Sachet}, {"100 MG COMPRIME", F::Comprime}}},
    {"CLOPIDOGREL", "GREL", {{"75 MG COMPRIME", F::Comprime},
        {"75 MG COMPRIME PELLICULE", F::Comprime}, {"300 MG COMPRIME", F::Comprime}}},
    {"ESOMEPRAZOLE", "ZOLE", {{"20 MG GELULE", F::Gelule}, {"40 MG GELULE", F::Gelule},
        {"10 MG SACHET", F::Sachet}}},
    {"OMEPRAZOLE", "MEPRA", {{"10 MG GELULE", F::Gelule}, {"20 MG GELULE", F::Gelule},
        {"40 MG INJECTABLE", F::Injectable}}},
    {"ALGINATE DE SODIUM / BICARBONATE DE SODIUM", "GAVIS",
        {{"SUSPENSION BUVABLE EN SACHET", F::Sachet}, {"COMPRIME A CROQUER", F::Comprime},
        {"SUSPENSION BUVABLE FLACON", F::Sirop}}},
    {"PHLOROGLUCINOL", "SPAS", {{"80 MG COMPRIME", F::Comprime},
        {"80 MG LYOPHILISAT ORAL", F::Comprime}, {"40 MG/4 ML INJECTABLE", F::Injectable}}},
    {"DIOSMECTITE", "SMEC", {{"3 G SACHET", F::Sachet}, {"3 G SACHET ORANGE", F::Sachet},
        {"3 G SUSPENSION BUVABLE", F::Sachet}}},
    {"DOMPERIDONE", "PERID", {{"10 MG COMPRIME", F::Comprime},
        {"1 MG/ML SUSPENSION BUVABLE", F::Suspension}, {"10 MG LYOPHILISAT ORAL", F::Comprime}}},
    {"SALBUTAMOL", "BUTA", {{"100 MCG/DOSE SUSPENSION POUR INHALATION", F::Inhalateur},
        {"2 MG COMPRIME", F::Comprime}, {"0,5 MG/ML SIROP", F::Sirop}}},
    {"FLUTICASONE / SALMETEROL", "TIDE", {{"250/50 MCG POUDRE POUR INHALATION", F::Inhalateur},
        {"500/50 MCG POUDRE POUR INHALATION", F::Inhalateur},
        {"125/25 MCG SUSPENSION POUR INHALATION", F::Inhalateur}}},
    {"DESLORATADINE", "DESLO", {{"5 MG COMPRIME", F::Comprime}, {"0,5 MG/ML SIROP", F::Sirop},
        {"2,5 MG COMPRIME ORODISPERSIBLE", F::Comprime}}},
    {"LORATADINE", "LORA", {{"10 MG COMPRIME", F::Comprime}, {"1 MG/ML SIROP", F::Sirop},
        {"10 MG COMPRIME EFFERVESCENT", F::Comprime}}},
    {"PREDNISOLONE", "PRED", {{"5 MG COMPRIME", F::Comprime},
        {"20 MG COMPRIME EFFERVESCENT", F::Comprime}, {"1 MG/ML SOLUTION BUVABLE", F::Sirop}}},
    {"BETAMETHASONE", "BETA", {{"0,05 % SOLUTION BUVABLE", F::Gouttes},
        {"2 MG COMPRIME", F::Comprime}, {"4 MG/ML INJECTABLE", F::Injectable}}},
    {"LEVOTHYROXINE SODIQUE", "THYR", {{"25 MCG COMPRIME", F::Comprime},
        {"50 MCG COMPRIME", F::Comprime}, {"100 MCG COMPRIME", F::Comprime}}},
    {"SULFATE FERREUX", "FER", {{"80 MG COMPRIME", F::Comprime}, {"50 MG/5 ML SIROP", F::Sirop},
        {"105 MG COMPRIME LP", F::Comprime}}},
    {"ACIDE FOLIQUE", "FOLI", {{"5 MG COMPRIME", F::Comprime}, {"0,4 MG COMPRIME", F::Comprime},
        {"5 MG/ML SOLUTION BUVABLE", F::Gouttes}}},
    {"COLECALCIFEROL", "CALCI", {{"100 000 UI AMPOULE BUVABLE", F::Ampoule},
        {"200 000 UI AMPOULE BUVABLE", F::Ampoule}, {"10 000 UI/ML GOUTTES", F::Gouttes}}},
    {"ALPRAZOLAM", "XANO", {{"0,25 MG COMPRIME", F::Comprime}, {"0,5 MG COMPRIME", F::Comprime},
        {"1 MG COMPRIME", F::Comprime}}},
    {"PAROXETINE", "ROXE", {{"10 MG COMPRIME", F::Comprime}, {"20 MG COMPRIME", F::Comprime},
        {"30 MG COMPRIME", F::Comprime}}},
    {"CARBOCISTEINE", "MUCO", {{"5 % SIROP ADULTE", F::Sirop}, {"2 % SIROP ENFANT", F::Sirop},
        {"750 MG SACHET", F::Sachet}}},
    {"OXOMEMAZINE", "TUSS", {{"0,33 MG/ML SIROP", F::Sirop},
        {"0,33 MG/ML SIROP SANS SUCRE", F::Sirop}, {"0,165 MG/ML SIROP ENFANT", F::Sirop}}},
    {"ACETYLCYSTEINE / TUAMINOHEPTANE", "RHINO",
        {{"SOLUTION POUR PULVERISATION NASALE", F::Spray}, {"SPRAY NASAL 10 ML", F::Spray},
        {"SPRAY NASAL 15 ML", F::Spray}}},
    {"ACIDE FUSIDIQUE", "FUCI", {{"2 % CREME", F::Creme}, {"2 % POMMADE", F::Creme},
        {"250 MG COMPRIME", F::Comprime}}},
    {"DIOSMINE / HESPERIDINE", "VENO", {{"500 MG COMPRIME", F::Comprime},
        {"1000 MG COMPRIME", F::Comprime}, {"1000 MG SACHET", F::Sachet}}},
    {"TOBRAMYCINE", "TOBRA", {{"0,3 % COLLYRE", F::Collyre},
        {"0,3 % POMMADE OPHTALMIQUE", F::Collyre}, {"0,3 % COLLYRE UNIDOSE", F::Collyre}}},
    {"FOSFOMYCINE TROMETAMOL", "MONU", {{"3 G SACHET", F::Sachet}, {"2 G SACHET", F::Sachet},
        {"3 G SACHET ADULTE", F::Sachet}}},
};

// dosage(form, variant) reads the row given by Form's integer value, so row i must describe the
// form whose value is i; the first row's texts speak of tablets (CP). The generation flattens the
// table row by row, giving index form × kDosagesPerForm + variant. For example, the second row's
// third text, 1 GELULE 3 FOIS PAR JOUR, has index 1 × 4 + 2 = 6.
const char* const kDosages[kFormCount][kDosagesPerForm] = {
    {"1 CP LE MATIN", "1 CP MATIN ET SOIR", "1 CP 3 FOIS PAR JOUR", "1 CP LE SOIR AU COUCHER"},
    {"1 GELULE LE MATIN A JEUN", "1 GELULE MATIN ET SOIR", "1 GELULE 3 FOIS PAR JOUR",
     "2 GELULES PAR JOUR AU MOMENT DES REPAS"},
    {"1 SACHET 3 FOIS PAR JOUR", "1 SACHET MATIN ET SOIR", "1 SACHET APRES LES REPAS",
     "1 SACHET EN PRISE UNIQUE LE SOIR"},
    {"1 CUILLERE A SOUPE 3 FOIS PAR JOUR", "1 CUILLERE A CAFE 3 FOIS PAR JOUR",
     "1 CUILLERE A SOUPE LE SOIR", "2 CUILLERES A CAFE MATIN ET SOIR"},
    {"1 DOSE-POIDS 2 FOIS PAR JOUR", "1 DOSE-POIDS 3 FOIS PAR JOUR",
     "1 DOSE-POIDS TOUTES LES 6 HEURES", "1 MESURETTE MATIN ET SOIR"},
    {"1 INJECTION IM PAR JOUR", "1 INJECTION SC LE SOIR", "1 AMPOULE EN IV LENTE",
     "1 INJECTION IM UNIQUE"},
    {"2 APPLICATIONS PAR JOUR", "1 APPLICATION LE SOIR",
     "APPLIQUER EN COUCHE MINCE MATIN ET SOIR", "3 APPLICATIONS PAR JOUR EN MASSANT"},
    {"1 GOUTTE 3 FOIS PAR JOUR DANS CHAQUE OEIL", "2 GOUTTES MATIN ET SOIR",
     "1 GOUTTE 4 FOIS PAR JOUR", "1 APPLICATION LE SOIR DANS L'OEIL ATTEINT"},
    {"2 BOUFFEES EN CAS DE GENE", "1 INHALATION MATIN ET SOIR", "2 BOUFFEES MATIN ET SOIR",
     "1 INHALATION LE MATIN"},
    {"20 GOUTTES 3 FOIS PAR JOUR", "10 GOUTTES LE SOIR", "5 GOUTTES PAR JOUR",
     "15 GOUTTES MATIN ET SOIR"},
    {"1 SUPPOSITOIRE MATIN ET SOIR", "1 SUPPOSITOIRE SI FIEVRE", "1 SUPPOSITOIRE LE SOIR",
     "1 SUPPOSITOIRE 3 FOIS PAR JOUR"},
    {"2 PULVERISATIONS DANS CHAQUE NARINE 3 FOIS PAR JOUR", "1 PULVERISATION MATIN ET SOIR",
     "2 PULVERISATIONS LE MATIN", "1 PULVERISATION DANS CHAQUE NARINE 4 FOIS PAR JOUR"},
    {"1 AMPOULE A RENOUVELER DANS 3 MOIS", "1 AMPOULE EN PRISE UNIQUE",
     "1 AMPOULE PAR MOIS", "1 AMPOULE DANS UN PEU D'EAU"},
};

// Each text is appended straight after a dosage, hence its leading space. Entry 0 is empty, so
// duration 0 leaves the dosage alone. A posology number is dosage index × 9 + duration: 57 reads
// dosage 6 and duration 3, 1 GELULE 3 FOIS PAR JOUR PENDANT 7 JOURS.
const char* const kDurations[kDurationCount] = {
    "", " PENDANT 3 JOURS", " PENDANT 5 JOURS", " PENDANT 7 JOURS", " PENDANT 10 JOURS",
    " PENDANT 15 JOURS", " PENDANT 1 MOIS", " PENDANT 3 MOIS", " SI BESOIN",
};

// Analyses by number; 0 is none.
enum A {
    // NoAnalysis takes 0 because a visit packs its analyses five bits each and the generation
    // stops reading once the remaining bits are 0, so no analysis can be numbered 0. Numbers 1 to
    // 26 name kAnalyses[number - 1].
    NoAnalysis,
    Fns,
    GlycemieJeun,
    Hba1c,
    BilanLipidique,
    Creatininemie,
    UreeSanguine,
    Ionogramme,
    Transaminases,
    Tsh,
    Ft4,
    Ecbu,
    Crp,
    Vs,
    Ferritine,
    AcideUrique,
    HPylori,
    Psa,
    BetaHcg,
    TpInr,
    Microalbuminurie,
    VitamineD,
    Groupage,
    Toxoplasmose,
    Rubeole,
    Coproculture,
    Telethorax,
};

// The names follow enum A's order, starting at Fns. Packing Creatininemie (5), then Ionogramme
// (7), gives 5 + 7 × 32 = 229. The generation reads 229 mod 32 = 5, CREATININEMIE, then 229 / 32 =
// 7, IONOGRAMME SANGUIN, then stops at 0.
const char* const kAnalyses[] = {
    "FNS",
    "GLYCEMIE A JEUN",
    "HBA1C",
    "BILAN LIPIDIQUE",
    "CREATININEMIE",
    "UREE SANGUINE",
    "IONOGRAMME SANGUIN",
    "TRANSAMINASES",
    "TSH",
    "FT4",
    "ECBU",
    "CRP",
    "VS",
    "FERRITINE",
    "ACIDE URIQUE",
    "SEROLOGIE HELICOBACTER PYLORI",
    "PSA",
    "BETA HCG",
    "TP INR",
    "MICROALBUMINURIE",
    "25 OH VITAMINE D",
    "GROUPAGE SANGUIN RHESUS",
    "SEROLOGIE TOXOPLASMOSE",
    "SEROLOGIE RUBEOLE",
    "COPROCULTURE",
    "TELETHORAX",
};
// Telethorax, the last number, is 26, and with NoAnalysis at 0 it equals the number of names, so
// appending an enumerator without its name, or a name without its enumerator, fails to compile.
static_assert(std::size(kAnalyses) == Telethorax, "an analysis without its name");
// A count below 32 keeps every number within five bits; 26 names leave room for five more.
static_assert(std::size(kAnalyses) < 32, "analyses are packed five bits each");

// None stands where a scenario names no further substance: most medicine lists end with it, and a
// list holding only None, as in the annual check or the sports certificate, names no medicine.
// Each scenario that follows gives who it suits and the file's pathology for the chronic ones
// (nullptr otherwise). It continues with the visit's reason, clinical and paraclinical findings,
// diagnosis, course, substances and analyses, then the follow-up note with two numbers, both 0
// where the note is empty. A scenario's position is its number in a visit, which must stay below
// 256.
constexpr int None = -1;

// The pictures of a general practice, most common first within each kind.
const Scenario kScenarios[] = {
    // Chronic conditions, as the patient file names them: seen again and again.
    {Who::Adult, "HTA", "CONTROLE TENSIONNEL, CEPHALEES OCCASIONNELLES",
     "TA 150/90 MMHG, FC 78/MIN, AUSCULTATION CARDIAQUE NORMALE",
     "ECG : RYTHME SINUSAL REGULIER", "HTA ESSENTIELLE", Course::Chronic,
     {Amlodipine, Perindopril, Aspirine, Hydrochlorothiazide, None},
     {Creatininemie, Ionogramme, NoAnalysis}, "CONTROLE TENSIONNEL", 30, 90},
    {Who::Adult, "HTA", "VERTIGES, ACOUPHENES", "TA 170/100 MMHG, EXAMEN NEUROLOGIQUE NORMAL", "",
     "HTA DESEQUILIBREE", Course::Chronic, {Irbesartan, Bisoprolol, Amlodipine, Furosemide, None},
     {Creatininemie, Ionogramme, UreeSanguine, Microalbuminurie}, "CONTROLE TENSIONNEL", 7, 21},
    {Who::Adult, "DIABETE TYPE 2", "SUIVI DIABETE, POLYURIE",
     "POIDS 84 KG, TA 130/80 MMHG, PIEDS SANS LESION", "GLYCEMIE CAPILLAIRE 1,62 G/L",
     "DIABETE TYPE 2 DESEQUILIBRE", Course::Chronic, {Metformine, Gliclazide, Atorvastatine, None},
     {Hba1c, GlycemieJeun, BilanLipidique, Microalbuminurie}, "RESULTATS HBA1C", 30, 90},
    {Who::Adult, "DIABETE TYPE 2", "RENOUVELLEMENT DU TRAITEMENT", "POIDS STABLE, TA 125/80 MMHG",
     "HBA1C 6,8 %", "DIABETE TYPE 2 EQUILIBRE", Course::Chronic,
     {Metformine, Insuline, Gliclazide, None}, {Hba1c, Creatininemie, NoAnalysis},
     "RENOUVELLEMENT", 60, 90},
    {Who::Adult, "ASTHME", "GENE RESPIRATOIRE NOCTURNE", "SIBILANTS DIFFUS, SPO2 97 %",
     "DEBIT EXPIRATOIRE DE POINTE 320 L/MIN", "ASTHME PARTIELLEMENT CONTROLE", Course::Chronic,
     {Fluticasone, Salbutamol, Prednisolone, None}, {NoAnalysis},
     "EVALUATION DU TRAITEMENT DE FOND", 30, 60},
    {Who::Adult, "ASTHME", "CRISE D'ASTHME", "SIBILANTS BILATERAUX, FR 24/MIN, SPO2 94 %", "",
     "EXACERBATION D'ASTHME", Course::Short, {Salbutamol, Prednisolone, Fluticasone, None},
     {Telethorax, NoAnalysis}, "CONTROLE APRES LA CRISE", 3, 10},
    {Who::Adult, "HYPOTHYROIDIE", "ASTHENIE, FRILOSITE, PRISE DE POIDS",
     "POULS 62/MIN, THYROIDE NON PALPABLE", "", "HYPOTHYROIDIE", Course::Chronic,
     {Levothyroxine, None}, {Tsh, Ft4, NoAnalysis}, "CONTROLE TSH", 42, 90},
    {Who::Adult, "HYPOTHYROIDIE", "SUIVI THYROIDE", "EXAMEN NORMAL, POIDS STABLE", "TSH 2,1 MUI/L",
     "HYPOTHYROIDIE EQUILIBREE", Course::Chronic, {Levothyroxine, None}, {Tsh, NoAnalysis},
     "RENOUVELLEMENT", 90, 180},
    {Who::Adult, "HYPERCHOLESTEROLEMIE", "BILAN LIPIDIQUE PERTURBE", "TA 130/85 MMHG, IMC 28",
     "LDL CHOLESTEROL 1,90 G/L", "HYPERCHOLESTEROLEMIE", Course::Chronic,
     {Atorvastatine, Rosuvastatine, None}, {BilanLipidique, Transaminases, NoAnalysis},
     "CONTROLE DU BILAN LIPIDIQUE", 60, 90},
    {Who::Adult, "HYPERCHOLESTEROLEMIE", "DOULEURS MUSCULAIRES SOUS STATINE",
     "MYALGIES DIFFUSES, EXAMEN NEUROLOGIQUE NORMAL", "", "INTOLERANCE AUX STATINES",
     Course::Chronic, {Rosuvastatine, Paracetamol, None}, {Transaminases, NoAnalysis},
     "REEVALUATION", 30, 45},
    // Everyday visits.
    {Who::Adult, nullptr, "ODYNOPHAGIE, FIEVRE A 38,5",
     "AMYGDALES ERYTHEMATEUSES, ADENOPATHIES SOUS-MANDIBULAIRES", "", "ANGINE ERYTHEMATEUSE",
     Course::Acute, {Amoxicilline, Paracetamol, Azithromycine, Ibuprofene, None}, {NoAnalysis},
     "CONTROLE APRES TRAITEMENT", 7, 10},
    {Who::Adult, nullptr, "TOUX PRODUCTIVE DEPUIS 5 JOURS", "RALES BRONCHIQUES, T 37,8", "",
     "BRONCHITE AIGUE", Course::Acute, {Carbocisteine, Paracetamol, AmoxiClav, Oxomemazine, None},
     {Telethorax, NoAnalysis}, "CONTROLE AUSCULTATION PULMONAIRE", 7, 15},
    {Who::Adult, nullptr, "DIARRHEE, VOMISSEMENTS DEPUIS 24 H",
     "ABDOMEN SOUPLE, DOULEUR DIFFUSE, PAS DE DESHYDRATATION", "", "GASTRO-ENTERITE AIGUE",
     Course::Short, {Diosmectite, Phloroglucinol, Domperidone, Paracetamol, None},
     {Coproculture, NoAnalysis}, "", 0, 0},
    {Who::Adult, nullptr, "DOULEUR LOMBAIRE APRES UN EFFORT",
     "CONTRACTURE PARAVERTEBRALE, LASEGUE NEGATIF", "", "LOMBALGIE AIGUE", Course::Short,
     {Diclofenac, Thiocolchicoside, Esomeprazole, Tramadol, Paracetamol},
     {NoAnalysis}, "REEVALUATION DE LA DOULEUR", 7, 15},
    {Who::Woman, nullptr, "BRULURES MICTIONNELLES", "APYRETIQUE, FOSSES LOMBAIRES LIBRES",
     "BANDELETTE URINAIRE : NITRITES POSITIFS", "CYSTITE AIGUE", Course::Single,
     {Fosfomycine, Phloroglucinol, None}, {Ecbu, NoAnalysis}, "RESULTAT ECBU", 3, 7},
    {Who::Adult, nullptr, "BRULURES EPIGASTRIQUES, PYROSIS", "ABDOMEN SOUPLE ET INDOLORE", "",
     "REFLUX GASTRO-OESOPHAGIEN", Course::Acute, {Esomeprazole, Alginate, Omeprazole, None},
     {HPylori, NoAnalysis}, "EVALUATION DU TRAITEMENT", 30, 45},
    {Who::Anyone, nullptr, "ETERNUEMENTS, RHINORRHEE CLAIRE", "MUQUEUSE NASALE PALE", "",
     "RHINITE ALLERGIQUE", Course::Chronic, {Desloratadine, Loratadine, Rhinofluimucil, None},
     {NoAnalysis}, "", 0, 0},
    {Who::Adult, nullptr, "FIEVRE, COURBATURES, CEPHALEES", "T 39, AUSCULTATION PULMONAIRE NORMALE",
     "", "SYNDROME GRIPPAL", Course::Short, {Paracetamol, Rhinofluimucil, Oxomemazine, None},
     {NoAnalysis}, "", 0, 0},
    {Who::Adult, nullptr, "BILAN DE SANTE ANNUEL", "EXAMEN CLINIQUE NORMAL, TA 120/75 MMHG", "",
     "BILAN SYSTEMATIQUE", Course::Single, {None},
     {Fns, GlycemieJeun, BilanLipidique, Creatininemie}, "RESULTATS DU BILAN", 7, 21},
    {Who::Woman, nullptr, "ASTHENIE, ESSOUFFLEMENT A L'EFFORT", "PALEUR CUTANEO-MUQUEUSE",
     "HEMOGLOBINE 9,8 G/DL", "ANEMIE FERRIPRIVE", Course::Chronic, {Fer, AcideFolique, None},
     {Fns, Ferritine, NoAnalysis}, "CONTROLE FNS", 30, 90},
    {Who::Adult, nullptr, "TROUBLES DU SOMMEIL, ANXIETE", "EXAMEN SOMATIQUE NORMAL", "",
     "TROUBLE ANXIEUX", Course::Acute, {Alprazolam, Paroxetine, None}, {Tsh, NoAnalysis},
     "REEVALUATION", 15, 30},
    {Who::Adult, nullptr, "CEPHALEES FRONTALES, RHINORRHEE PURULENTE",
     "DOULEUR A LA PRESSION DES SINUS MAXILLAIRES, T 38", "", "SINUSITE AIGUE MAXILLAIRE",
     Course::Acute, {AmoxiClav, Paracetamol, Rhinofluimucil, Prednisolone, None}, {NoAnalysis},
     "", 0, 0},
    {Who::Anyone, nullptr, "OEIL ROUGE, SECRETIONS", "CONJONCTIVE HYPEREMIEE, ACUITE CONSERVEE", "",
     "CONJONCTIVITE BACTERIENNE", Course::Acute, {Tobramycine, None}, {NoAnalysis}, "", 0, 0},
    {Who::Adult, nullptr, "TRAUMATISME DE LA CHEVILLE DROITE",
     "OEDEME MALLEOLAIRE EXTERNE, APPUI POSSIBLE", "RADIOGRAPHIE : PAS DE FRACTURE",
     "ENTORSE BENIGNE DE LA CHEVILLE", Course::Short,
     {Ketoprofene, Paracetamol, Diclofenac, Esomeprazole, None}, {NoAnalysis},
     "CONTROLE DE L'ENTORSE", 10, 15},
    {Who::Anyone, nullptr, "LESIONS CROUTEUSES DU VISAGE", "CROUTES MELICERIQUES PERI-NARINAIRES",
     "", "IMPETIGO", Course::Acute, {AcideFusidique, Amoxicilline, None}, {NoAnalysis}, "", 0, 0},
    {Who::Woman, nullptr, "JAMBES LOURDES, OEDEMES VESPERAUX", "VARICOSITES DES DEUX JAMBES", "",
     "INSUFFISANCE VEINEUSE CHRONIQUE", Course::Chronic, {Diosmine, None}, {NoAnalysis},
     "REEVALUATION", 60, 90},
    {Who::Adult, nullptr, "DOULEUR LOMBAIRE BRUTALE IRRADIANT VERS L'AINE",
     "FOSSE LOMBAIRE GAUCHE DOULOUREUSE, APYRETIQUE", "BANDELETTE : HEMATURIE",
     "COLIQUE NEPHRETIQUE", Course::Short, {Ketoprofene, Phloroglucinol, Tramadol, None},
     {Ecbu, Creatininemie, AcideUrique, NoAnalysis}, "RESULTATS ET ECHOGRAPHIE", 7, 15},
    {Who::Adult, nullptr, "DOULEURS CERVICALES, TORTICOLIS", "CONTRACTURE DU TRAPEZE", "",
     "CERVICALGIE AIGUE", Course::Short, {Thiocolchicoside, Diclofenac, Paracetamol, None},
     {NoAnalysis}, "", 0, 0},
    {Who::Adult, nullptr, "DOULEURS ABDOMINALES, BALLONNEMENTS", "ABDOMEN SOUPLE, SENSIBILITE DIFFUSE",
     "", "COLOPATHIE FONCTIONNELLE", Course::Acute, {Phloroglucinol, Diosmectite, None},
     {Fns, Crp, NoAnalysis}, "", 0, 0},
    {Who::Adult, nullptr, "CERTIFICAT D'APTITUDE AU SPORT", "EXAMEN CARDIO-PULMONAIRE NORMAL", "",
     "APTE", Course::Single, {None}, {NoAnalysis}, "", 0, 0},
    {Who::Pregnant, nullptr, "SUIVI DE GROSSESSE", "TA 110/70 MMHG, BRUITS DU COEUR FOETAL PERCUS",
     "", "GROSSESSE EVOLUTIVE", Course::Chronic, {AcideFolique, Fer, Colecalciferol, None},
     {Groupage, Toxoplasmose, Rubeole, Fns}, "CONSULTATION PRENATALE", 28, 35},
    // Children.
    {Who::Child, nullptr, "FIEVRE, RHINORRHEE, TOUX", "PHARYNX ERYTHEMATEUX, TYMPANS NORMAUX", "",
     "RHINOPHARYNGITE", Course::Short, {Paracetamol, Oxomemazine, Carbocisteine, None},
     {NoAnalysis}, "", 0, 0},
    {Who::Child, nullptr, "OTALGIE DROITE, FIEVRE", "TYMPAN DROIT CONGESTIF ET BOMBE", "",
     "OTITE MOYENNE AIGUE", Course::Acute, {Amoxicilline, Paracetamol, AmoxiClav, Ibuprofene, None},
     {NoAnalysis}, "CONTROLE DES TYMPANS", 8, 12},
    {Who::Child, nullptr, "VOMISSEMENTS, SELLES LIQUIDES", "ENFANT TONIQUE, BIEN HYDRATE", "",
     "GASTRO-ENTERITE", Course::Short, {Diosmectite, Domperidone, Paracetamol, None},
     {NoAnalysis}, "", 0, 0},
    {Who::Child, nullptr, "CONTROLE DE CROISSANCE", "POIDS ET TAILLE NORMAUX POUR L'AGE", "",
     "ENFANT EN BONNE SANTE", Course::Single, {Colecalciferol, Fer, None}, {Fns, NoAnalysis},
     "CONTROLE DE CROISSANCE", 90, 180},
    {Who::Child, nullptr, "FIEVRE, DOULEUR A LA DEGLUTITION", "AMYGDALES HYPERTROPHIEES ET ROUGES",
     "TEST DE DIAGNOSTIC RAPIDE POSITIF", "ANGINE STREPTOCOCCIQUE", Course::Acute,
     {Amoxicilline, Paracetamol, Azithromycine, None}, {NoAnalysis}, "", 0, 0},
    {Who::Child, nullptr, "TOUX SIFFLANTE, GENE RESPIRATOIRE", "SIBILANTS, TIRAGE DISCRET",
     "SPO2 96 %", "BRONCHIOLITE", Course::Short, {Salbutamol, Prednisolone, Paracetamol, None},
     {NoAnalysis}, "CONTROLE RESPIRATOIRE", 2, 5},
};
// clang-format on
static_assert(std::size(kScenarios) < 256, "a visit keeps its picture in a byte");

// Chosen by brand mod 16, where the brand is a medicine number divided by 150 (50 substances × 3
// presentations). Brand 17 takes prefix 1, BI.
const char* const kPrefixes[kBrandPrefixes] = {"ZI", "BI", "NO", "DA", "LO", "RI", "SA", "TE",
                                               "VA", "KE", "MA", "FE", "GA", "HE", "PE", "NA"};
// Chosen by (brand / 16) mod 16, so prefix and suffix together give 256 names for each substance
// and presentation before the laboratory changes; brand 17 takes suffix 1, INE.
const char* const kSuffixes[kBrandSuffixes] = {"AL", "INE", "ANE", "OL", "EX", "YL",  "ASE", "ON",
                                               "IS", "ID",  "OR",  "AN", "EL", "IUM", "ATE", "IX"};
// Chosen by brand / 256. Entry 0 is empty, so the first 38,400 medicines carry no laboratory; the
// other names begin with a space because they follow the presentation directly.
const char* const kLaboratoryNames[kLaboratories] = {
    "",         " SAIDAL",       " BIOPHARM", " HIKMA",      " EL KENDI",
    " MERINAL", " FRATER-RAZES", " LPA",      " BIOGALENIC", " PHARMALLIANCE",
};

// Numbered from 1 by article() because a bill packs its articles four bits each and 0 ends the
// field: 1 + 5 × 16 = 81 bills AUSCULTATION, then ECG. The eight articles leave numbers up to 15
// unused.
const char* const kArticles[kArticleCount] = {
    "AUSCULTATION", "ECHO",      "RADIO",     "SCANNER",
    "ECG",          "INJECTION", "PANSEMENT", "CERTIFICAT MEDICAL",
};

// Indexed from 0 by a visit's mode; the generation's CASE on MP numbers them in this order.
const char* const kModes[] = {"ESPECES", "CHEQUE", "CARTE", "VIREMENT"};

// 50, counted from the table itself.
constexpr int kSubstanceCount = static_cast<int>(std::size(kSubstances));
// 50 × 3 × 16 × 16 = 38,400 medicine numbers per laboratory, so number 38,400 is the first one
// with laboratory 1.
constexpr int kPerLaboratory =
    kSubstanceCount * kPresentationsPerSubstance * kBrandPrefixes * kBrandSuffixes;

} // namespace

// form and variant must lie within the table, with variant below kDosagesPerForm; nothing here
// checks them.
const char* dosage(Form form, int variant) {
    return kDosages[static_cast<int>(form)][variant];
}

// The first duration gives an empty text.
const char* durationText(Duration duration) {
    return kDurations[static_cast<int>(duration)];
}

// The whole table in row order, which the generation walks to list stems, DCIs and presentations.
std::span<const Substance> substances() {
    return kSubstances;
}

int substanceCount() {
    return kSubstanceCount;
}

// Substance varies fastest, then presentation, then brand: (1, 2, 0) gives 1 + 50 × 2 = 101, and
// (0, 0, 17) gives 50 × 3 × 17 = 2550. The generation's brandName and substanceName undo this with
// MOD and division.
int medicineNumber(int substance, int presentation, int brand) {
    return substance + kSubstanceCount * (presentation + kPresentationsPerSubstance * brand);
}

// Counts the brands b for which medicineNumber(substance, presentation, b) is below medicines.
// Those numbers run first, first + 150, and so on, so the count is the ceiling of (medicines -
// first) / 150. With 300 medicines, substance 1 with presentation 2 starts at 101 and gets (300 -
// 101 + 149) / 150 = 2 brands, 101 and 251. A catalogue no larger than first gives 0.
int brandsWithin(int substance, int presentation, int medicines) {
    const int first = medicineNumber(substance, presentation, 0);
    const int step = kSubstanceCount * kPresentationsPerSubstance;
    return medicines > first ? (medicines - first + step - 1) / step : 0;
}

// 10 × 38,400 = 384,000; any higher number would choose a laboratory past the table's end.
int maxMedicines() {
    return kPerLaboratory * kLaboratories;
}

// index must be below kBrandPrefixes.
const char* brandPrefix(int index) {
    return kPrefixes[index];
}

const char* brandSuffix(int index) {
    return kSuffixes[index];
}

// Index 0 gives the empty laboratory.
const char* laboratory(int index) {
    return kLaboratoryNames[index];
}

// A scenario's number is its position in this span.
std::span<const Scenario> scenarios() {
    return kScenarios;
}

// Names only, starting at FNS: position i holds analysis number i + 1.
std::span<const char* const> analyses() {
    return kAnalyses;
}

// number must be at least 1; 0, NoAnalysis, has no name.
const char* analysis(int number) {
    return kAnalyses[number - 1];
}

// number runs from 1 to kArticleCount.
const char* article(int number) {
    return kArticles[number - 1];
}

std::span<const char* const> paymentModes() {
    return kModes;
}

} // namespace PracticeVocabulary
