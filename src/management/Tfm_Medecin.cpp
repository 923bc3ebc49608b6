/*
 * Edits the practice's doctors in a window whose toolbar, edit panel and editable grid all work on
 * one table data set through one data source. Every command reaches rztb_AddClick as a tag,
 * whether it comes from the toolbar, the panel's print button or the grid's new-row line. Both the
 * data source's change signal and the table's count signal call ds_MedecinDataChange, which
 * enables the buttons and writes the count in the status line. Before any post, the phone and
 * e-mail values are checked, and a refusal aborts the post. The constructor leaves the table
 * closed and FormActivate opens it; closing goes through done, which asks FormClose and may end
 * the application.
 */
#include "management/Tfm_Medecin.h"

#include "data/InputRules.h"
#include "data/ObjectNames.h"
#include "data/Tdm_Medic.h"
#include "data/UserQueries.h"
#include "db/DataSet.h"
#include "ui/AccessLock.h"
#include "ui/DataGrid.h"
#include "ui/DbComboBox.h"
#include "ui/DbLineEdit.h"
#include "ui/MessageBox.h"
#include "ui/Navigator.h"
#include "ui/PrintPreview.h"
#include "ui/UpperCaseValidator.h"

#include <QApplication>
#include <QEvent>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPrinter>
#include <QPushButton>
#include <QSplitter>
#include <QStatusBar>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Order matters here: the first kUpperCaseColumns entries (names, speciality, address) are the
// upper-case ones. The grid delegate tests the column index and the edit panel looks up each
// field's index in this list, so reordering it changes which columns are capitalised.
const QStringList kFields{"NOM_MEDECIN", "PRENOM_MEDECIN", "SPECIALITE", "ADRESSE",
                          "PORTABLE",    "FIXE",           "E_MAIL",     "SITE"};
// Names, speciality and address are typed in capitals, in the grid as in the panel.
constexpr int kUpperCaseColumns = 4;

// Grid delegate that gives line-edit editors in the first kUpperCaseColumns columns an upper-case
// validator; every other editor is returned as the base class made it.
class UpperCaseColumns : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override {
        QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
        // qobject_cast gives null for an editor that is not a QLineEdit, so such editors get no
        // validator; the validator is parented to the line edit and goes with it.
        if (auto* line = qobject_cast<QLineEdit*>(editor);
            line && index.column() < kUpperCaseColumns)
            line->setValidator(new ui::UpperCaseValidator(line));
        return editor;
    }
};

// Starts a new doctor as soon as it gets the focus, as the grid's new-row line does.
class NewRowFilter : public QObject {
public:
    // start is called on every focus-in of the watched widget while it is enabled, so the callback
    // itself must guard against starting a record twice.
    NewRowFilter(QObject* parent, std::function<void()> start)
        : QObject(parent)
        , start_(std::move(start)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // Because of the enabled test, focus reaching the new-row line starts nothing once
        // ds_MedecinDataChange has disabled it for a read-only table.
        if (event->type() == QEvent::FocusIn && static_cast<QWidget*>(watched)->isEnabled())
            start_();
        // Returning false lets the focus event reach the button as usual; the filter only watches.
        return false;
    }

private:
    std::function<void()> start_;
};

} // namespace

// --- build -----------------------------------------------------------------------------

Tfm_Medecin::Tfm_Medecin(Tdm_Medic* module, QWidget* parent)
    : ui::Window<QDialog>(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                                      Qt::WindowCloseButtonHint)
    , dm_(module) {
    setObjectName(names::Tfm_Medecin);
    setWindowTitle("Interface Médecin");
    setSizeGripEnabled(true);
    resize(900, 600);
    // What the profile may not read is not offered here either.
    setAccessRefusal(dm_->accessRights.refusals());
    // The default quits the whole application. done calls it only after the user picked Close on
    // the empty-list question, and the opener may replace it.
    endApplication = [] { QApplication::quit(); };

    // CODE_MEDECIN is left to the key generator, so neither the panel nor the grid has a box or
    // column for it.
    IBCTable_Medecin = ui::make<db::DataSet>("IBCTable_Medecin", dm_->con_vireon, this);
    IBCTable_Medecin->setTableName("TB_MEDECIN");
    IBCTable_Medecin->setKeyGenerator("CODE_MEDECIN", "GEN_TB_MEDECIN_ID");
    ds_Medecin = new db::DataSource(IBCTable_Medecin, this);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(buildToolbar());
    // The splitter holds the edit panel above and the list below. buildEditPane and buildList each
    // add their part, so the order of the two calls sets which pane comes first.
    RzSplitter1 = ui::make<QSplitter>("RzSplitter1", Qt::Vertical, this);
    RzSplitter1->setChildrenCollapsible(true);
    layout->addWidget(RzSplitter1, 1);
    buildEditPane();
    buildList();
    // Index 1 is the list, added second, so extra height goes to the list rather than the panel.
    RzSplitter1->setStretchFactor(1, 1);
    layout->addWidget(buildStatusBar());
    connectCommands();
    // Runs before the table is opened: with the table inactive the count is 0, so delete, modify
    // and print start disabled.
    ds_MedecinDataChange();
}

QToolBar* Tfm_Medecin::buildToolbar() {
    auto* toolbar = ui::make<QToolBar>("RzToolbar1", this);
    toolbar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    // The tag sent to rztb_AddClick is the copy captured by the click handler, not the property.
    // The numbers given here must match the cases there.
    auto tool = [this, toolbar](const char* name, const char* caption, int tag) {
        auto* button = ui::make<QToolButton>(name, toolbar);
        button->setText(caption);
        button->setProperty("tag", tag);
        button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        toolbar->addWidget(button);
        connect(button, &QToolButton::clicked, this, [this, tag] { rztb_AddClick(tag); });
        return button;
    };
    rztb_Add = tool("rztb_Add", "Ajouter", 0);
    rztb_Del = tool("rztb_Del", "Supprimer", 1);
    rztb_UpDate = tool("rztb_UpDate", "Modifier", 2);
    rztb_Validate = tool("rztb_Validate", "Valider", 3);
    rztb_Cancel = tool("rztb_Cancel", "Cancel", 4);
    rztb_Print = tool("rztb_Print", "Imprimer la liste ", 5);
    RzDBNavigator1 = ui::make<ui::Navigator>("RzDBNavigator1", ds_Medecin,
                                             ui::Navigator::moveButtons(), toolbar);
    toolbar->addWidget(RzDBNavigator1);
    return toolbar;
}

// A box per column, each under its caption, and the user the doctor logs in as.
void Tfm_Medecin::buildEditPane() {
    RzPanel_Edition = ui::make<QWidget>("RzPanel_Edition", RzSplitter1);
    auto* form = new QGridLayout(RzPanel_Edition);
    struct Box {
        const char* field;
        const char* caption;
        int row;
        int column;
        int span;
    };
    // Two boxes a row for the names, four for the address and the telephones.
    const Box boxes[] = {
        {"NOM_MEDECIN", "NOM MEDECIN", 0, 0, 2}, {"PRENOM_MEDECIN", "PRENOM MEDECIN", 0, 2, 6},
        {"SPECIALITE", "SPECIALITE", 1, 0, 8},   {"ADRESSE", "ADRESSE", 2, 0, 4},
        {"PORTABLE", "PORTABLE", 2, 4, 2},       {"FIXE", "FIXE", 2, 6, 2},
        {"E_MAIL", "E_MAIL", 3, 0, 8},           {"SITE", "SITE", 4, 0, 8},
    };
    // Each field gets its caption above its box in one cell spanning part of eight columns. The
    // spans fill eight columns a row; for example, row 2 holds ADRESSE 4 + PORTABLE 2 + FIXE 2.
    for (const Box& box : boxes) {
        auto* label = new QLabel(box.caption, RzPanel_Edition);
        auto* edit = new ui::DbLineEdit(ds_Medecin, box.field, RzPanel_Edition);
        edit->setObjectName(QStringLiteral("cxDBTextEdit_%1").arg(box.field));
        // Upper case follows the field's place in kFields, the same test the grid delegate makes
        // by column, so panel and grid agree. For example, ADRESSE is index 3 < 4 and is
        // capitalised, while PORTABLE, index 4, is not.
        edit->setUpperCase(kFields.indexOf(box.field) < kUpperCaseColumns);
        label->setBuddy(edit);
        auto* cell = new QVBoxLayout;
        cell->addWidget(label);
        cell->addWidget(edit);
        form->addLayout(cell, box.row, box.column, 1, box.span);
        // Only the name box is kept, because adding a doctor moves the focus there.
        if (qstrcmp(box.field, "NOM_MEDECIN") == 0)
            cxDBTextEdit_NOM = edit;
    }
    auto* userLabel = new QLabel("UTILISATEUR (connexion du médecin)", RzPanel_Edition);
    // The combo edits NOM_UTILISATEUR; its list of choices is filled in FormActivate, not here.
    cxDBComboBox_UTILISATEUR = ui::make<ui::DbComboBox>("cxDBComboBox_UTILISATEUR", ds_Medecin,
                                                        "NOM_UTILISATEUR", RzPanel_Edition);
    cxDBComboBox_UTILISATEUR->setToolTip(
        "L'utilisateur de profil MEDECIN qui se connecte en tant que ce médecin : ses "
        "consultations, ordonnances et RDV portent son nom");
    userLabel->setBuddy(cxDBComboBox_UTILISATEUR);
    auto* userCell = new QVBoxLayout;
    userCell->addWidget(userLabel);
    userCell->addWidget(cxDBComboBox_UTILISATEUR);
    // This is row 5, below the boxes in rows 0 to 4. The combo takes half the width and the print
    // button sits at the right, in column 7.
    form->addLayout(userCell, 5, 0, 1, 4);
    RzToolButton1 = ui::make<QToolButton>("RzToolButton1", RzPanel_Edition);
    RzToolButton1->setText("Imprimer la liste ");
    // The tag property matches the toolbar's print button, but the click is wired in
    // connectCommands, which passes 5 itself.
    RzToolButton1->setProperty("tag", 5);
    form->addWidget(RzToolButton1, 5, 7, Qt::AlignRight);
    RzSplitter1->addWidget(RzPanel_Edition);
}

void Tfm_Medecin::buildList() {
    auto* lower = new QWidget(RzSplitter1);
    auto* lowerLayout = new QVBoxLayout(lower);
    lowerLayout->setContentsMargins(0, 0, 0, 0);
    lowerLayout->setSpacing(0);
    cxGrid1NewItemRow =
        ui::make<QPushButton>("cxGrid1NewItemRow", "Pour ajouter un nouvel enregistrement", lower);
    cxGrid1NewItemRow->setFlat(true);
    cxGrid1NewItemRow->setStyleSheet("text-align: left; color: gray; padding: 3px;");
    lowerLayout->addWidget(cxGrid1NewItemRow);
    cxGrid1 = ui::make<ui::DataGrid>("cxGrid1", ds_Medecin, lower);
    cxGrid1->setColumns(
        kFields, {"NOM ", "PRENOM", "SPECIALITE", "ADRESSE", "PORTABLE", "FIXE", "E_MAIL", "SITE"});
    cxGrid1->setEditable(true);
    cxGrid1->setEmptyText("Liste Vide");
    // The delegate decides on capitals by column index, which follows kFields as given to
    // setColumns; the header's columns cannot be dragged into another order.
    cxGrid1->view()->setItemDelegate(new UpperCaseColumns(cxGrid1->view()));
    cxGrid1->view()->horizontalHeader()->setSectionsMovable(false);
    lowerLayout->addWidget(cxGrid1, 1);
    RzSplitter1->addWidget(lower);
}

QWidget* Tfm_Medecin::buildStatusBar() {
    auto* status = new QStatusBar(this);
    status->setSizeGripEnabled(false);
    rzsp_Medecin = ui::make<QLabel>("rzsp_Medecin", status);
    status->addWidget(rzsp_Medecin, 1);
    return status;
}

void Tfm_Medecin::connectCommands() {
    connect(RzToolButton1, &QToolButton::clicked, this, [this] { rztb_AddClick(5); });
    // A click first gives the focus and then clicks, so both handlers can fire in one gesture.
    // Each one tests isEditing so that a row already being edited is not replaced by a second
    // append.
    cxGrid1NewItemRow->installEventFilter(new NewRowFilter(this, [this] {
        if (!IBCTable_Medecin->isEditing())
            rztb_AddClick(0);
    }));
    connect(cxGrid1NewItemRow, &QPushButton::clicked, this, [this] {
        if (!IBCTable_Medecin->isEditing())
            rztb_AddClick(0);
    });
    connect(ds_Medecin, &db::DataSource::dataChange, this, &Tfm_Medecin::ds_MedecinDataChange);
    // Numbers to dial and an address to write to, or nothing: never a word in their place.
    connect(IBCTable_Medecin, &db::DataSet::beforePost, this, [this] {
        // The checks run in order (portable, fixed, e-mail), and an empty refusal means the value
        // passes. Only the first refusal is reported: the return skips the checks after it.
        db::DataSet* doctor = IBCTable_Medecin;
        for (const QString& refusal :
             {InputRules::phoneRefusal("PORTABLE", doctor->value("PORTABLE").toString()),
              InputRules::phoneRefusal("FIXE", doctor->value("FIXE").toString()),
              InputRules::emailRefusal("E_MAIL", doctor->value("E_MAIL").toString())})
            if (!refusal.isEmpty()) {
                doctor->abortPost(refusal);
                return;
            }
    });
    // Count changes also refresh the buttons and the status line, alongside the data source's
    // change signal.
    connect(IBCTable_Medecin, &db::DataSet::countChanged, this, &Tfm_Medecin::ds_MedecinDataChange);
}

// --- activate --------------------------------------------------------------------------

void Tfm_Medecin::FormActivate() {
    // The blank entry links the doctor to nobody.
    QStringList users;
    // listedDoctors fills error on failure; the error is shown, but the combo is still filled
    // below.
    QString error;
    if (!UserQueries::listedDoctors(dm_->con_vireon, &users, &error))
        ui::showError(this, error);
    // Prepended after the query, so the blank entry comes first whether or not the listing
    // succeeded.
    users.prepend(QString());
    cxDBComboBox_UTILISATEUR->setValues(users);
    // A failed open leaves the table inactive; ds_MedecinDataChange below then counts 0 and
    // disables the record buttons.
    if (!IBCTable_Medecin->open())
        ui::showError(this, IBCTable_Medecin->lastError());
    ds_MedecinDataChange();
}

// --- commands --------------------------------------------------------------------------

void Tfm_Medecin::rztb_AddClick(int tag) {
    // The tags are 0 add, 1 delete, 2 modify, 3 post, 4 cancel and 5 print; any other value does
    // nothing.
    db::DataSet* table = IBCTable_Medecin;
    switch (tag) {
    case 0:
        // After a failed append the focus stays where it was; it moves to the name box only when a
        // new row has started.
        if (!table->append()) {
            ui::showError(this, table->lastError());
            return;
        }
        cxDBTextEdit_NOM->setFocus();
        break;
    case 1: {
        // The question names the current record's NOM_MEDECIN. Only an explicit Yes deletes; any
        // other result, such as closing the box, returns.
        const QString question = QStringLiteral("Voulez-vous supprimer Docteur %1 ")
                                     .arg(table->value("NOM_MEDECIN").toString());
        if (ui::showMessage(this, ui::MessageKind::Confirmation, question,
                            ui::MessageButton::Yes | ui::MessageButton::No) !=
            ui::MessageButton::Yes)
            return;
        if (!table->remove())
            ui::showError(this, table->lastError());
        break;
    }
    case 2:
        if (!table->edit())
            ui::showError(this, table->lastError());
        break;
    case 3:
        if (!table->post())
            ui::showError(this, table->lastError());
        break;
    case 4:
        // Discards the unposted changes; no error is checked.
        table->cancel();
        break;
    case 5:
        // printList prints every row of the open table, not just the grid's selection.
        printList();
        break;
    default:
        break;
    }
}

// A4 portrait with 12 mm margins; the preview is given renderList to draw through the printer it
// passes.
void Tfm_Medecin::printList() {
    ui::PageSetup page;
    page.sizeMm = QSizeF(210, 297);
    page.marginsMm = QMarginsF(12, 12, 12, 12);
    page.documentName = QStringLiteral("Liste des médecins");
    ui::PrintPreview preview(
        page, [this](QPrinter* printer) { renderList(printer); }, this);
    preview.showOnlyPrinting();
    preview.exec();
}

// Name, first name, speciality and how to reach each doctor, as many lines a page as fit.
void Tfm_Medecin::renderList(QPrinter* printer) {
    QPainter painter(printer);
    // paintRectPixels is the printable area in device pixels at the printer's resolution. QPainter
    // on a QPrinter puts 0,0 at that area's corner by default, so the sheet starts at the origin.
    const QRectF area = printer->pageLayout().paintRectPixels(printer->resolution());
    const QRectF sheet(0, 0, area.width(), area.height());
    const QFont title = ui::printFont("Arial", 14);
    const QFont body = ui::printFont("Arial", 9);
    const QStringList columns{"NOM_MEDECIN", "PRENOM_MEDECIN", "SPECIALITE",
                              "PORTABLE",    "FIXE",           "E_MAIL"};
    const QStringList headers{"NOM", "PRENOM", "SPECIALITE", "PORTABLE", "FIXE", "E_MAIL"};
    // The fractions add up to 1.0 (0.18+0.18+0.22+0.12+0.12+0.18). drawRow indexes widths by
    // column, so columns, headers and widths must stay the same length.
    const QList<qreal> widths{0.18, 0.18, 0.22, 0.12, 0.12, 0.18};

    painter.setFont(body);
    // Measured with the body font, so bold header rows use the same line spacing as data rows.
    const qreal line = painter.fontMetrics().height() * 1.4;
    qreal y = 0;
    auto drawRow = [&](const QStringList& texts, bool bold) {
        QFont font = body;
        font.setBold(bold);
        painter.setFont(font);
        qreal x = 0;
        for (int i = 0; i < texts.size(); ++i) {
            // For example, on a sheet 2000 px wide the name column is 360 px, and its text is cut
            // with an ellipsis at 356 px, leaving a 4 px gap before the next column.
            const qreal width = sheet.width() * widths[i];
            painter.drawText(
                QRectF(x, y, width - 4, line), Qt::AlignLeft | Qt::AlignVCenter,
                painter.fontMetrics().elidedText(texts[i], Qt::ElideRight, int(width - 4)));
            x += width;
        }
        y += line;
    };
    // Draws the title at the top of the current page, sets y below it, then draws the bold header
    // row with a rule under it. It is called for the first page and after every newPage.
    auto heading = [&] {
        painter.setFont(title);
        const qreal height = painter.fontMetrics().height() * 1.6;
        painter.drawText(QRectF(0, 0, sheet.width(), height), Qt::AlignCenter,
                         QStringLiteral("Liste des médecins"));
        y = height;
        drawRow(headers, true);
        painter.drawLine(QPointF(0, y), QPointF(sheet.width(), y));
    };
    heading();
    // With an inactive table, only the heading is printed.
    const int count = IBCTable_Medecin->isActive() ? IBCTable_Medecin->recordCount() : 0;
    for (int row = 0; row < count; ++row) {
        // The test runs before each row, so a new page, with its heading, starts only when a row
        // is actually about to be drawn.
        if (y + line > sheet.height()) {
            printer->newPage();
            heading();
        }
        QStringList texts;
        for (const QString& field : columns)
            texts.append(IBCTable_Medecin->valueAt(row, field).toString());
        drawRow(texts, false);
    }
}

// Whatever way the window closes. False keeps it open.
bool Tfm_Medecin::FormClose() {
    // Unsaved edits are dealt with first, then the empty list, so a doctor just posted counts in
    // the second test.
    db::DataSet* table = IBCTable_Medecin;
    if (table->isEditing()) {
        // Yes posts; any other answer cancels the edit. A failed post shows its error and keeps
        // the window open, so nothing typed is lost.
        if (ui::showMessage(this, ui::MessageKind::Information, "Enregistrer avant de fermer ?",
                            ui::MessageButton::Yes | ui::MessageButton::No) ==
            ui::MessageButton::Yes) {
            if (!table->post()) {
                ui::showError(this, table->lastError());
                return false;
            }
        } else {
            table->cancel();
        }
    }
    if (table->isActive() && table->recordCount() == 0) {
        const ui::MessageButton answer =
            ui::showMessage(this, ui::MessageKind::Error,
                            "Vous devez saisir, au moins, un médecin pour pouvoir continuer.",
                            ui::MessageButton::Yes | ui::MessageButton::Close);
        // Yes means go back and enter a doctor. Close lets the window close and marks the
        // application for ending. Any other answer closes the window and leaves the application
        // running.
        if (answer == ui::MessageButton::Yes)
            return false;
        if (answer == ui::MessageButton::Close)
            ending_ = true;
    }
    return true;
}

// Every close that reaches done passes through FormClose; endApplication runs only after
// QDialog::done has closed the window.
void Tfm_Medecin::done(int result) {
    if (!FormClose())
        return;
    QDialog::done(result);
    if (ending_ && endApplication)
        endApplication();
}

// --- hooks -----------------------------------------------------------------------------

void Tfm_Medecin::ds_MedecinDataChange() {
    // Called from the constructor, from FormActivate and by both change signals. It works on an
    // inactive table too, with count and editing taken as 0 and false.
    db::DataSet* table = IBCTable_Medecin;
    const bool active = table->isActive();
    const int count = active ? table->recordCount() : 0;
    const bool editing = active && table->isEditing();
    // A profile that may only read the doctors changes nothing here.
    const bool writable = !table->isReadOnly();
    // Delete and modify need at least one row and a writable table; printing needs rows only, so a
    // read-only profile can still print.
    rztb_Del->setEnabled(count >= 1 && writable);
    rztb_UpDate->setEnabled(count >= 1 && writable);
    rztb_Print->setEnabled(count >= 1);
    rztb_Validate->setEnabled(editing);
    rztb_Cancel->setEnabled(editing);
    rztb_Add->setEnabled(writable);
    cxGrid1NewItemRow->setEnabled(writable);
    // Unlike the toolbar's print button, which needs a row, this one stays enabled; on an empty
    // list, printing gives the heading only.
    RzToolButton1->setEnabled(true);
    rzsp_Medecin->setText(QStringLiteral("Liste contenant %1 médecin(s)").arg(count));
}
