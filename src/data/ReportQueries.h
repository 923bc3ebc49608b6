#pragma once

#include "db/Statement.h"

#include <QVariant>

// The statements of the printouts: the prescription's lines and its doctor.
namespace ReportQueries {

// One row per medicine line of every prescription of one consultation of one patient.
db::Statement prescriptionLines(const QVariant& codePatient, const QVariant& codeConsultation);

// The doctor who heads a printout.
db::Statement doctor(const QVariant& codeMedecin);

} // namespace ReportQueries
