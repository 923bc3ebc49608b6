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
    // Leaves the work query on the patients whose names equal the two texts, trimmed.
    virtual bool Recherche(const QString& nom, const QString& prenom, QString* error) = 0;
    virtual db::DataSet* workQuery() = 0;
};
