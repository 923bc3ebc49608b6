#pragma once

#include "data/MainWindowLink.h"

#include <QMainWindow>

class QTranslator;
class QEventLoop;

// The front desk: the hub from which every other window opens. Created hidden at start-up,
// shown modally by the login once a user has logged in; closing it ends the program.
class Tfm_Main : public QMainWindow, public MainWindowLink {
    Q_OBJECT
public:
    explicit Tfm_Main(QWidget* parent = nullptr);
    ~Tfm_Main() override;

    // Shows the window modally over the login dialog and returns when it closes.
    void showModal();

    // MainWindowLink
    QWidget* window() override { return this; }
    bool Recherche(const QString& n, const QString& p) override;
    db::DataSet* workQuery() override { return IBCQuery_PPT(); }

    // One statement runner reused by several short operations; each use replaces its
    // statement. Made on first use, once the data module exists.
    db::DataSet* IBCQuery_PPT();

    // The toolkit's own texts in French; a missing file is reported and start-up goes on.
    static bool loadToolkitTranslations(QTranslator* translator, QString* error);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void FormCreate();

    QTranslator* translator_ = nullptr;
    QEventLoop* modalLoop_ = nullptr;
    db::DataSet* workQuery_ = nullptr;
};

extern Tfm_Main* fm_Main;
