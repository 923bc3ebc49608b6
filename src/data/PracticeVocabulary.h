#pragma once

#include <span>

// What a generated practice writes in its texts: medicines and how they are taken, the
// clinical pictures a general practice sees, the analyses and the articles billed. The
// generation's plan picks them by number and the database writes the texts, so the numbers
// mean the same on both sides; the catalogue's names are made from a medicine's number alone.
namespace PracticeVocabulary {

enum class Form {
    Comprime,
    Gelule,
    Sachet,
    Sirop,
    Suspension,
    Injectable,
    Creme,
    Collyre,
    Inhalateur,
    Gouttes,
    Suppositoire,
    Spray,
    Ampoule,
};
constexpr int kFormCount = 13;
// Dosages per form, the same count for each.
constexpr int kDosagesPerForm = 4;

// A dosage of a form: "1 CP MATIN ET SOIR".
const char* dosage(Form form, int variant);

// What follows the dosage: nothing, "PENDANT 5 JOURS", "SI BESOIN"...
enum class Duration {
    None,
    Days3,
    Days5,
    Days7,
    Days10,
    Days15,
    Month1,
    Months3,
    IfNeeded,
};
constexpr int kDurationCount = 9;
const char* durationText(Duration duration);

// A posology as one number: the form's dosage and the duration.
constexpr int posology(Form form, int variant, Duration duration) {
    return (static_cast<int>(form) * kDosagesPerForm + variant) * kDurationCount +
           static_cast<int>(duration);
}
constexpr int kPosologyCount = kFormCount * kDosagesPerForm * kDurationCount;

struct Presentation {
    const char* text; // "500 MG GELULE"
    Form form;
};

constexpr int kPresentationsPerSubstance = 3;

struct Substance {
    const char* dci;
    // The middle of its brands' names; no stem begins another, so a name gives back its
    // substance and brands never meet.
    const char* stem;
    Presentation presentations[kPresentationsPerSubstance];
};
std::span<const Substance> substances();

// The catalogue's medicines are numbered from 0: the substance turns fastest, then the
// presentation, then the brand (a prefix and a suffix around the substance's stem, then a
// laboratory). Medicine n exists once the catalogue holds its first n + 1 numbers.
constexpr int kBrandPrefixes = 16;
constexpr int kBrandSuffixes = 16;
constexpr int kLaboratories = 10;
int substanceCount();
int medicineNumber(int substance, int presentation, int brand);
// How many brands of a substance's presentation the first `medicines` numbers hold.
int brandsWithin(int substance, int presentation, int medicines);
// Every number gives a name of its own up to this many.
int maxMedicines();
// A name and a substance, as the database writes them (for checks and tests).
const char* brandPrefix(int index);
const char* brandSuffix(int index);
const char* laboratory(int index); // "" or " SAIDAL"...

enum class Who { Anyone, Adult, Woman, Child, Pregnant };

// How long what a picture calls for is taken.
enum class Course { Acute, Short, Chronic, Single };

constexpr int kMaxScenarioAnalyses = 4;
constexpr int kMaxScenarioSubstances = 5;

struct Scenario {
    Who who;
    const char* pathology; // the chronic condition of the patient file it follows, or null
    const char* motif;
    const char* clinique;
    const char* paraclinique; // "" when none
    const char* diagnostic;
    Course course;
    int substances[kMaxScenarioSubstances]; // -1 ends the list
    int analyses[kMaxScenarioAnalyses];     // numbers from 1; 0 ends the list
    const char* rdv;                        // the follow-up appointment's note, "" for none
    int rdvMinDays;
    int rdvMaxDays;
};
std::span<const Scenario> scenarios();

// Laboratory analyses, numbered from 1 (0 is none); fewer than 32.
std::span<const char* const> analyses();
const char* analysis(int number);

// What a bill's line says, numbered from 1 (0 is none); fewer than 16. The first three are
// the billing window's own articles.
enum Article {
    Auscultation = 1,
    Echo,
    Radio,
    Scanner,
    Ecg,
    Injection,
    Pansement,
    Certificat,
};
constexpr int kArticleCount = 8;
const char* article(int number);

// How money comes, as the payments journal names it; 0 is cash.
std::span<const char* const> paymentModes();

} // namespace PracticeVocabulary
