/*
 * Maps each data area to its tables, journals and on-screen objects, and holds what the logged-in
 * profile may do on each area. load() fills per-area rights from the profile's rows, while
 * allowAll() lifts every restriction. canRead and canWrite answer from that state. refusalFor and
 * readOnlyTables derive from it the text a window shows and the tables applyTo() hands to the
 * connection with the refusal message.
 */
#include "data/AccessRights.h"

#include "data/ObjectNames.h"
#include "data/UserQueries.h"
#include "db/Connection.h"

// Built once on first call and shared by every instance.
const std::vector<AccessRights::Area>& AccessRights::areas() {
    // Objects: windows by class name, pages, commands and buttons by objectName. A command
    // that only changes data needs no line: the data sets of a read-only area refuse it, and
    // the windows' rules disable it from there.
    static const std::vector<Area> kAreas{
        {DataArea::Patients,
         {"TB_PATIENT"},
         {names::TabSheet_Patient, names::TabSheet_Liste_Patient,
          names::dxBarLargeButton_Liste_Patient, names::act_Rechercher, names::RzSizePanel2},
         {"TB_TOTAUX_PATIENT"}},
        {DataArea::SalleAttente,
         {"TB_SALLE_ATTENTE", "TB_TMP_ATTENTE"},
         {names::TabSheet_SalleAttente, names::RzTB_RDV}},
        {DataArea::Consultations,
         {"TB_CONSULTATION"},
         {names::Tfm_Auscultation, names::act_ExamenClinique, names::act_DossierPatient}},
        {DataArea::Ordonnances,
         {"TB_ORDONNANCE", "TB_LISTE_MEDICAMENT"},
         {names::Tfm_Ordonnance, names::Tfm_Print_Ordonnance, names::RzGroupBox_Traitement}},
        {DataArea::RendezVous, {"TB_RDV"}, {names::Tfm_RendezVous, names::cxButton_RDV}},
        {DataArea::Analyses, {"TB_ANALYSES"}, {names::Tfm_Analyses, names::cxButton_Analyses}},
        {DataArea::Reglements,
         {"TB_SUIVI_REG", "TB_REGLEMENT", "TB_FACTURE_REGLEE"},
         {names::Tfm_Reglement, names::TabSheet_Reg, names::act_Reglement, names::btnReglement},
         {"TB_VERSEMENT", "TB_TOTAUX_REG"}},
        {DataArea::Medicaments,
         {"TB_DCI"},
         {names::Tfm_Medicaments, names::dxBarLargeButton_Liste_Medicament},
         {"TB_DCI_VERSION"}},
        {DataArea::Medecins, {"TB_MEDECIN"}, {names::Tfm_Medecin, names::dxBarButton2}},
        // Every user changes his own password, whatever his profile: TB_UTILISATEURS is
        // guarded by the users window alone.
        {DataArea::Utilisateurs,
         {"TB_PROFIL", "TB_PROFIL_TABLE", "TB_UTILISATEUR_PROFIL", "TB_TABLES"},
         {names::TfmUSER, names::dxBarButton_ADM, names::Tfm_Journal_Acces,
          names::dxBarButton_Journal}},
    };
    return kAreas;
}

// Linear scan: the first area whose objects hold the exact, case-sensitive name wins, and *area is
// left untouched on a miss.
bool AccessRights::areaOfObject(const QString& objectName, DataArea* area) {
    for (const Area& entry : areas())
        if (entry.objects.contains(objectName)) {
            *area = entry.area;
            return true;
        }
    return false;
}

// Table names compare without case, and a journal counts for its area: TB_VERSEMENT gives
// Reglements.
bool AccessRights::areaOfTable(const QString& table, DataArea* area) {
    for (const Area& entry : areas())
        if (entry.tables.contains(table, Qt::CaseInsensitive) ||
            entry.journals.contains(table, Qt::CaseInsensitive)) {
            *area = entry.area;
            return true;
        }
    return false;
}

// --- loading ---------------------------------------------------------------------------

bool AccessRights::load(db::Connection* connection, const QString& user, QString* error) {
    // State is cleared and loaded_ set before the query, so a failed read leaves all_ false and an
    // empty map: every canRead and canWrite then answers false.
    rights_.clear();
    profile_.clear();
    all_ = false;
    loaded_ = true;
    std::vector<UserQueries::AreaRight> rows;
    QString profile;
    if (!UserQueries::rightsOfUser(connection, user, &profile, &rows, error))
        return false;
    profile_ = profile;
    for (const UserQueries::AreaRight& row : rows)
        rights_[static_cast<DataArea>(row.codeTable)] = {row.lire, row.lire && row.ecrire};
    return true;
}

// loaded_ stays false here, so isLoaded tells a login's rights apart from the unrestricted state.
void AccessRights::allowAll() {
    rights_.clear();
    profile_.clear();
    all_ = true;
    loaded_ = false;
}

void AccessRights::applyTo(db::Connection* connection) const {
    connection->setReadOnlyTables(readOnlyTables(), refusal());
}

// --- questions -------------------------------------------------------------------------

bool AccessRights::canRead(DataArea area) const {
    // all_ answers before the map is looked at, so rights_ matters only after a load().
    if (all_)
        return true;
    const auto found = rights_.find(area);
    return found != rights_.end() && found->second.read;
}

bool AccessRights::canWrite(DataArea area) const {
    if (all_)
        return true;
    const auto found = rights_.find(area);
    return found != rights_.end() && found->second.write;
}

QString AccessRights::refusal() const {
    // profile_ is empty after allowAll or a failed load, and the text then ends without a profile
    // name.
    return QStringLiteral("Accès non autorisé pour le profil %1").arg(profile_);
}

QString AccessRights::refusalFor(const QString& objectName) const {
    DataArea area;
    // An object in no area needs no right and gets an empty refusal, as does one whose area can be
    // read.
    if (!areaOfObject(objectName, &area) || canRead(area))
        return {};
    return refusal();
}

QStringList AccessRights::readOnlyTables() const {
    QStringList tables;
    for (const Area& entry : areas()) {
        // Journals are added whatever the right, even under allowAll, so nobody writes them. For a
        // Reglements profile without write, the result is its three tables plus TB_VERSEMENT and
        // TB_TOTAUX_REG.
        if (!canWrite(entry.area))
            tables += entry.tables;
        tables += entry.journals;
    }
    return tables;
}
