#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <map>
#include <vector>

namespace db {
class Connection;
}

// The data areas that rights are given on, by their code in TB_TABLES.
enum class DataArea {
    Patients = 1,
    SalleAttente = 2,
    Consultations = 3,
    Ordonnances = 4,
    RendezVous = 5,
    Analyses = 6,
    Reglements = 7,
    Medicaments = 8,
    Medecins = 9,
    Utilisateurs = 10,
};

// What the logged-in user's profile may do per data area: read ("LIRE") and write ("ECRIRE")
// from TB_PROFIL_TABLE, an area without a row for the profile being neither. Without the read
// right the area's windows, pages and commands are not offered; without the write right its
// tables are read-only on the connection, so every data set on them refuses to change them.
// Writing needs reading: an area that cannot be read cannot be written either.
class AccessRights {
public:
    // One line per area: the tables its data lives in and the objectNames of the windows,
    // pages and commands that show it. A new window declares itself here.
    struct Area {
        DataArea area;
        QStringList tables;
        QStringList objects;
        // Journals the database writes itself (by triggers): read with the area, written by
        // no one, whatever the write right.
        QStringList journals = {};
    };
    static const std::vector<Area>& areas();
    // The area an object or a table belongs to; none when it belongs to no area.
    static bool areaOfObject(const QString& objectName, DataArea* area);
    static bool areaOfTable(const QString& table, DataArea* area);

    // Reads the rights of the user's profile. A failure leaves no right at all.
    bool load(db::Connection* connection, const QString& user, QString* error);
    // Everything allowed, as before any login; tests start from here too.
    void allowAll();
    // Puts the tables of every area without the write right out of reach of changes.
    void applyTo(db::Connection* connection) const;

    QString profile() const { return profile_; }
    bool canRead(DataArea area) const;
    bool canWrite(DataArea area) const;
    bool isLoaded() const { return loaded_; }

    // Why an object may not be offered: "Accès non autorisé pour le profil %s"; empty when
    // it may (no read right needed, or the right is there).
    QString refusalFor(const QString& objectName) const;
    // refusalFor as a function a window locks its controls with; it reads the rights in
    // force when called.
    std::function<QString(const QString&)> refusals() const {
        return [this](const QString& objectName) { return refusalFor(objectName); };
    }
    QString refusal() const;
    QStringList readOnlyTables() const;

private:
    struct Right {
        bool read = false;
        bool write = false;
    };
    std::map<DataArea, Right> rights_;
    QString profile_;
    bool loaded_ = false;
    bool all_ = true;
};
