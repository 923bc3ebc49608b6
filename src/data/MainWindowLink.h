#pragma once

#include <QString>

class QWidget;
namespace db {
class DataSet;
}

// What the data module's hooks need of the main window. The main window registers itself
// while it exists; the hooks do nothing before that.
class MainWindowLink {
public:
    virtual ~MainWindowLink() = default;
    virtual QWidget* window() = 0;
    // Whether a patient has exactly these names (trimmed); leaves the work query open on the
    // matches. A work query that failed to open is inactive and holds the reason.
    virtual bool Recherche(const QString& nom, const QString& prenom) = 0;
    virtual db::DataSet* workQuery() = 0;
};
