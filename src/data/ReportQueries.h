#pragma once

#include "db/Statement.h"

#include <QVariant>

// The statements of the printouts: the prescription's lines and its doctor; the patient
// history's prescriptions, medicine lines, appointments and analyses.
namespace ReportQueries {

// One row per medicine line of every prescription of one consultation of one patient.
db::Statement prescriptionLines(const QVariant& codePatient, const QVariant& codeConsultation);

// The doctor who heads a printout.
db::Statement doctor(const QVariant& codeMedecin);

// What heads a bill's receipt: the patient, the consultation's day and the doctor, who is the
// consultation's own, else the one of its first prescription, else the practice's first.
db::Statement receiptHeading(const QVariant& codeConsultation);

// What the patient's consultations hold, each for all of them at once, in the order of
// CODE_CONSULTATION, then of their own key (a medicine line: of its prescription's, then its
// own), so that they can be walked in step with the consultations.
db::Statement historyPrescriptions(const QVariant& codePatient);
db::Statement historyMedicines(const QVariant& codePatient);
db::Statement historyAppointments(const QVariant& codePatient);
db::Statement historyAnalyses(const QVariant& codePatient);

} // namespace ReportQueries
