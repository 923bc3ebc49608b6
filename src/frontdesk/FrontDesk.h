#pragma once

#include <QString>

class QAction;
namespace db {
class DataSet;
}

// What the front desk's pages, and the windows it opens, may ask of the main window. They
// hold this, never the main window itself, and never reach its widgets by name.
class FrontDesk {
public:
    // The pages of the main window, hidden ones included.
    enum Page { PagePatient = 0, PageListePatient = 1, PageSalleAttente = 2, PageReglement = 3 };

    virtual void setCurrentPage(Page index) = 0;
    // A command of the main window's action list by its name; nullptr when there is none.
    virtual QAction* action(const QString& name) const = 0;

    // Whether a patient has exactly these names (blanks around them ignored); leaves the
    // work query open on the matches, or inactive with the reason when it failed.
    virtual bool Recherche(const QString& nom, const QString& prenom) = 0;
    // One statement runner reused by short operations; each use replaces its statement.
    virtual db::DataSet* IBCQuery_PPT() = 0;
    // The next-patient marker (one row at most), written by the front desk and watched by
    // the doctor's consultation window.
    virtual db::DataSet* IBCTable_TMP() = 0;

protected:
    ~FrontDesk() = default;
};
