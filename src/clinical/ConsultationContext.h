#pragma once

#include <QString>
#include <QVariant>

namespace db {
class DataSet;
class DataSource;
} // namespace db

// What the windows opened from the consultation window (prescription, follow-up appointment,
// analyses, billing) read of it: its current patient and consultation, and the mode it set
// before opening them. They hold this, never the consultation window itself.
class ConsultationContext {
public:
    // The patients; the current record is the patient being examined.
    virtual db::DataSet* patient() const = 0;
    // The patient's consultations; the current record is the consultation being worked on.
    virtual db::DataSet* consultations() const = 0;
    virtual db::DataSource* consultationSource() const = 0;
    // "Ajouter" or "Modifier": what the command that opened the window asked for.
    virtual QString Etat() const = 0;
    // The prescription of the medicine line current in the consultation window; null when
    // nothing is prescribed at the consultation.
    virtual QVariant prescriptionCode() const = 0;
    // Reads the consultations again, and with them what was prescribed.
    virtual void rereadConsultations() = 0;

protected:
    ~ConsultationContext() = default;
};
