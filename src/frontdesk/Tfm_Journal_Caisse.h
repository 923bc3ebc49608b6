#pragma once

#include "data/CashJournal.h"
#include "ui/PaintedReport.h"
#include "ui/PrintPreview.h"

#include <QDate>
#include <QDialog>
#include <QString>

#include <vector>

class QDateEdit;
class QPushButton;
namespace db {
class Connection;
}

// "Journal de caisse": the money that came in over a day or a period, one line per payment
// as the database journalled it, then the total, the totals by mode and by user; previewed,
// printed or exported to PDF. The figures are the database's own sums.
class Tfm_Journal_Caisse : public QDialog {
    Q_OBJECT
public:
    Tfm_Journal_Caisse(db::Connection* connection, QWidget* parent = nullptr);

    // Opens the window modally over `parent`, the period set to today.
    static void execute(db::Connection* connection, QWidget* parent);

    // Reads the period's rows and totals; false and lastError() when a read fails.
    bool load(const QDate& from, const QDate& to);
    // The printout of what load() read.
    static ui::PaintedReport newReport();
    void fillReport(ui::PaintedReport* report) const;
    static ui::PageSetup page();

    // "Aperçu": the period of the two dates, in the print preview. Failures are shown.
    void btn_ApercuClick();

    QString lastError() const { return lastError_; }

    QDateEdit* dtp_Du = nullptr;
    QDateEdit* dtp_Au = nullptr;
    QPushButton* btn_Apercu = nullptr;
    QPushButton* btn_Fermer = nullptr;

private:
    db::Connection* connection_;
    QDate from_;
    QDate to_;
    std::vector<CashJournal::Entry> rows_;
    CashJournal::Totals totals_;
    QString lastError_;
};
