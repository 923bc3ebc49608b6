/*
 * Builds and previews one patient's printed history: his identity and antecedents, then each
 * consultation's texts, prescriptions with their medicines, appointments and requested analyses.
 * preview() picks the patient from the caller's set or the data module's. open() locates him in
 * this object's own tables and points four statements at his rows, and buildItems() turns them
 * into a list of text lines. Consultations are walked once in order, and the four other sets
 * advance in step, each consumed up to the current consultation's key, so all must share its
 * ascending key order. formatItems() and fillDocument() give each line a font, colour and
 * alignment, and render() prints the result with a foot naming the patient and numbering the
 * pages; any failed read stops the walk with its message kept in lastError_.
 */
#include "clinical/Tfm_Dossier.h"

#include "data/JournalQueries.h"
#include "data/ReportQueries.h"
#include "data/Tdm_Medic.h"
#include "db/DataSet.h"
#include "db/Statement.h"
#include "ui/MessageBox.h"

#include <QAbstractTextDocumentLayout>
#include <QDateTime>
#include <QLocale>
#include <QPainter>
#include <QPrinter>
#include <QRegularExpression>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

namespace {

// The running foot's distance from the sheet's bottom edge, in millimetres.
constexpr double kFooterMm = 6.35;

// Rows per statement of a table of the history: ten years of a chronic patient's visits and
// what was prescribed at them in one or two.
constexpr int kHistoryPageRows = 2000;

// As the data fields give them: short dates, long times, decimal numbers, empty as nothing.
QString shown(const db::DataSet* set, const char* field) {
    const QVariant value = set->value(field);
    if (value.isNull())
        return {};
    // Everything else, numbers included, takes QVariant's own text rather than the locale's.
    switch (value.metaType().id()) {
    case QMetaType::QDate:
        return QLocale().toString(value.toDate(), QLocale::ShortFormat);
    case QMetaType::QTime: {
        // Qt's long format names the time zone; a field's long time does not.
        QString format = QLocale().timeFormat(QLocale::LongFormat);
        // For a format such as "HH:mm:ss t", the zone letters and the blanks around them go,
        // leaving "HH:mm:ss".
        format.remove(QRegularExpression(R"(\s*t+\s*)"));
        return value.toTime().toString(format);
    }
    default:
        return value.toString();
    }
}

// An empty or null field prints as a slash, so a missing antecedent still shows its heading
// followed by "/".
QString orSlash(const db::DataSet* set, const char* field) {
    const QString value = shown(set, field);
    return value.isEmpty() ? QStringLiteral("/") : value;
}

// Without leading and trailing blanks and control characters.
QString stripped(const QString& item) {
    qsizetype begin = 0;
    qsizetype end = item.size();
    // Everything at or below the space character counts as blank, so "\t ANTECEDENTS\r\n" compares
    // equal to "ANTECEDENTS"; formatItems compares the stripped text but prints the item as it is.
    while (begin < end && item[begin] <= QChar(' '))
        ++begin;
    while (end > begin && item[end - 1] <= QChar(' '))
        --end;
    return item.mid(begin, end - begin);
}

// Each set reads through the data module's connection and is owned by parent, so it is deleted
// with it.
db::DataSet* table(Tdm_Medic* module, QObject* parent, const char* name, const char* tableName,
                   const char* order) {
    auto* set = new db::DataSet(module->con_vireon, parent);
    set->setObjectName(name);
    set->setTableName(tableName);
    set->setOrderBy(order);
    return set;
}

// A null or non-numeric key reads as 0.
qlonglong keyOf(const db::DataSet* set, const char* field) {
    return set->value(field).toLongLong();
}

// The current row of a set walked in step belongs to `key` in `field`.
bool belongs(const db::DataSet* set, const char* field, qlonglong key) {
    // At the end of a set nothing belongs, which is what ends each in-step loop.
    return !set->eof() && keyOf(set, field) == key;
}

// Moves a set walked in step past its rows ordered before `key` in `field`: those of a
// consultation or prescription stored between two reads, which the walk never meets.
bool skipBefore(db::DataSet* set, const char* field, qlonglong key) {
    // Stops at the first row whose key is at least key, or at the end; returns false only when
    // moving to the next row fails.
    while (!set->eof() && keyOf(set, field) < key)
        if (!set->next())
            return false;
    return true;
}

} // namespace

Tfm_Dossier::Tfm_Dossier(Tdm_Medic* module, QObject* parent)
    : QObject(parent)
    , dm_(module) {
    setObjectName("Tfm_Dossier");
    IBCTable_Patient = table(module, this, "IBCTable_Patient", "TB_PATIENT", "CODE_PATIENT");
    // It holds the one patient whose history is printed: counting the practice's patients,
    // and his place among them, cost seconds of the server's time at each printout.
    IBCTable_Patient->setCountOnDemand(true);
    IBCTable_Consultation =
        table(module, this, "IBCTable_Consultation", "TB_CONSULTATION", "CODE_CONSULTATION");
    // Locating a patient in open() thus selects his consultations in ascending CODE_CONSULTATION,
    // the order the walk in addConsultation matches the other sets against; their own order comes
    // only from the statements open() gives them.
    IBCTable_Consultation->setMasterLink(IBCTable_Patient, {"CODE_PATIENT"}, {"CODE_PATIENT"});
    // The consultations' contents are each read once for the whole patient and walked in
    // step with the consultations: following every consultation as linked tables re-read
    // four tables per consultation, seven seconds for two hundred of them.
    IBCTable_Ordonnance = table(module, this, "IBCTable_Ordonnance", "TB_ORDONNANCE", "");
    IBCTable_Medicaments = table(module, this, "IBCTable_Medicaments", "TB_LISTE_MEDICAMENT", "");
    IBCTable_RDV = table(module, this, "IBCTable_RDV", "TB_RDV", "");
    IBCTable_Analyses = table(module, this, "IBCTable_Analyses", "TB_ANALYSES", "");
    // Read through once: a chronic patient's ten years in a statement or two per table. The
    // walk learns each count at its end; counting them beside it read every row twice.
    for (db::DataSet* set : {IBCTable_Consultation, IBCTable_Ordonnance, IBCTable_Medicaments,
                             IBCTable_RDV, IBCTable_Analyses}) {
        set->setPageSize(kHistoryPageRows);
        set->setCountOnDemand(true);
    }

    ds_Patient = new db::DataSource(IBCTable_Patient, this);
    ds_Consultation = new db::DataSource(IBCTable_Consultation, this);
    ds_Ordonnance = new db::DataSource(IBCTable_Ordonnance, this);
    ds_Medicaments = new db::DataSource(IBCTable_Medicaments, this);
    ds_RDV = new db::DataSource(IBCTable_RDV, this);
    ds_Analyses = new db::DataSource(IBCTable_Analyses, this);
}

// Keeps the set's message for preview() to show and returns false, so every failing step can end
// with return fail(set).
bool Tfm_Dossier::fail(const db::DataSet* set) {
    lastError_ = set->lastError();
    return false;
}

bool Tfm_Dossier::open(const db::DataSet* shared) {
    // The patient table is opened once, for the first history printed, and afterwards only
    // searched.
    if (!IBCTable_Patient->isActive() && !IBCTable_Patient->open())
        return fail(IBCTable_Patient);
    const QVariant code = shared->value("CODE_PATIENT");
    // A failed locate that leaves an error is a failed read; one without an error means the
    // patient is not in the table.
    if (!IBCTable_Patient->locate({"CODE_PATIENT"}, {code})) {
        if (!IBCTable_Patient->lastError().isEmpty())
            return fail(IBCTable_Patient);
        // Left where it stood, the holder would list another patient's consultations.
        lastError_ = "Le dossier de ce patient n'existe plus";
        return false;
    }
    // Each statement is built from this patient's code, so the four sets hold only his rows.
    db::setStatement(IBCTable_Ordonnance, ReportQueries::historyPrescriptions(code));
    db::setStatement(IBCTable_Medicaments, ReportQueries::historyMedicines(code));
    db::setStatement(IBCTable_RDV, ReportQueries::historyAppointments(code));
    db::setStatement(IBCTable_Analyses, ReportQueries::historyAnalyses(code));
    // Only sets that are not open yet are opened here.
    for (db::DataSet* set : {IBCTable_Consultation, IBCTable_Ordonnance, IBCTable_Medicaments,
                             IBCTable_RDV, IBCTable_Analyses})
        if (!set->isActive() && !set->open())
            return fail(set);
    return true;
}

bool Tfm_Dossier::buildItems(const db::DataSet* shared, QStringList* items) {
    // Identity and antecedents come from the caller's set, not from the row located in open().
    items->clear();
    *items << "IDENTIFICATION"
           << "Nom et prénom du patient : " + shown(shared, "NOM_PATIENT") + ' ' +
                  shown(shared, "PRENOM_PATIENT")
           << "Age : " + shown(shared, "AGE") + " an(s)"
           << "Adresse : " + shown(shared, "ADRESSE") << QString(kRichEditWidth, '-');
    *items << "ANTECEDENTS"
           << "Familiaux : " + orSlash(shared, "ANTECEDENT_FAMILIAUX")
           << "Médicaux : " + orSlash(shared, "ANTECEDENT_MEDICAUX")
           << "Chirurgicaux : " + orSlash(shared, "ANTECEDENT_CHIRURGICAUX")
           << "Autres antécedénts : " + orSlash(shared, "AUTRES_ANTECEDENTS") << kSeparator;

    // Every set is rewound first, so a second printout through the same object walks from the
    // start again.
    for (db::DataSet* set : {IBCTable_Consultation, IBCTable_Ordonnance, IBCTable_Medicaments,
                             IBCTable_RDV, IBCTable_Analyses})
        if (!set->first())
            return fail(set);
    db::DataSet* consultations = IBCTable_Consultation;
    // next() is taken to fail only on a read error; running past the last row shows through eof().
    while (!consultations->eof()) {
        if (!addConsultation(items))
            return false;
        if (!consultations->next())
            return fail(consultations);
    }
    return true;
}

bool Tfm_Dossier::addConsultation(QStringList* items) {
    const db::DataSet* c = IBCTable_Consultation;
    const qlonglong consultation = keyOf(c, "CODE_CONSULTATION");
    *items << "CONSULTATION du " + shown(c, "DATE_CONSULTATION") +
                  " -- Heure : " + shown(c, "HEURE_VISITE") + kSeparator +
                  "Motifs :" + shown(c, "MOTIFS_CONSULTATION") + kSeparator +
                  "Résultats examen clinique :" + shown(c, "RESULTAS_EXAMEN_CLINIQUE") +
                  kSeparator +
                  "Résultats examan paraclinique :" + shown(c, "RESULTAS_EXAMEN_PARACLINIQUE")
           << kSeparator;

    // Both sets are first moved past rows of earlier consultations. For consultation 7 with
    // prescriptions 30 and 31 and lines (30, A), (31, B), (31, C): prescription 30 gets its
    // heading and A; the lines set then stands on B; prescription 31 gets its heading with B and
    // C; and both sets stop at the next consultation's first row.
    db::DataSet* prescriptions = IBCTable_Ordonnance;
    db::DataSet* lines = IBCTable_Medicaments;
    if (!skipBefore(prescriptions, "CODE_CONSULTATION", consultation))
        return fail(prescriptions);
    if (!skipBefore(lines, "CODE_CONSULTATION", consultation))
        return fail(lines);
    while (belongs(prescriptions, "CODE_CONSULTATION", consultation)) {
        const qlonglong prescription = keyOf(prescriptions, "CODE_ORDONNANCE");
        // Lines of an earlier prescription of this consultation are skipped only while the lines
        // set still stands on this consultation.
        if (belongs(lines, "CODE_CONSULTATION", consultation) &&
            !skipBefore(lines, "CODE_ORDONNANCE", prescription))
            return fail(lines);
        const bool hasLines = belongs(lines, "CODE_CONSULTATION", consultation) &&
                              belongs(lines, "CODE_ORDONNANCE", prescription);
        // A prescription with no medicine lines gets no heading and prints nothing.
        if (hasLines)
            *items << "ORDONNANCE N°" + shown(prescriptions, "CODE_ORDONNANCE")
                   << "Médicament" + QString(46, ' ') + "Posologie ";
        while (hasLines && belongs(lines, "CODE_ORDONNANCE", prescription)) {
            *items << shown(lines, "NOM_MEDICAMENT") + QString(37, ' ') + shown(lines, "POSOLOGIE");
            if (!lines->next())
                return fail(lines);
        }
        if (!prescriptions->next())
            return fail(prescriptions);
    }
    *items << QString(44, '-');

    // One line per appointment made at this consultation; with none, only the separator follows.
    db::DataSet* appointments = IBCTable_RDV;
    if (!skipBefore(appointments, "CODE_CONSULTATION", consultation))
        return fail(appointments);
    while (belongs(appointments, "CODE_CONSULTATION", consultation)) {
        *items << "RDV pris pour le, " + shown(appointments, "DATE_RDV") +
                      " - MOTIF: " + shown(appointments, "NOTE");
        if (!appointments->next())
            return fail(appointments);
    }
    *items << kSeparator;

    db::DataSet* analyses = IBCTable_Analyses;
    if (!skipBefore(analyses, "CODE_CONSULTATION", consultation))
        return fail(analyses);
    // The request date is printed once, from the consultation's first analysis, then one
    // designation line per analysis.
    if (belongs(analyses, "CODE_CONSULTATION", consultation))
        *items << "Analyses demandées le, " + shown(analyses, "DATE_ANALYSE");
    while (belongs(analyses, "CODE_CONSULTATION", consultation)) {
        *items << "Désignation : " + shown(analyses, "DESIGNATION");
        if (!analyses->next())
            return fail(analyses);
    }
    *items << kSeparator;
    return true;
}

// Read from the patient located in open(), so it names the patient whose history was built;
// preview() uses it for both the page setup and the foot.
QString Tfm_Dossier::caption() const {
    return QStringLiteral("%1 %2 DOSSIER N° %3")
        .arg(shown(IBCTable_Patient, "NOM_PATIENT"), shown(IBCTable_Patient, "PRENOM_PATIENT"),
             shown(IBCTable_Patient, "CODE_PATIENT"));
}

// The format carries over from item to item: each branch sets only some fields, and the rest stay
// as the previous item left them. IDENTIFICATION is Arial Black 13 bold red centred; the name, age
// and address stay bold red Arial Black; the dash rule becomes 11 dark green left, still Arial
// Black bold. After ANTECEDENTS (Times 12 italic red centred), each antecedent is 11 dark green
// left, still italic.
QList<DossierFormat> Tfm_Dossier::formatItems(const QStringList& items) {
    QList<DossierFormat> formats;
    formats.reserve(items.size());
    DossierFormat current{"TIMES NEW ROMAN", 11, false, false, Qt::black, Qt::AlignLeft};
    for (qsizetype index = 0; index < items.size(); ++index) {
        const QString item = stripped(items[index]);
        if (item == "IDENTIFICATION") {
            current.face = "ARIAL BLACK";
            current.points = 13;
            current.bold = true;
            current.color = Qt::red;
            current.alignment = Qt::AlignHCenter;
        } else if (item.contains("ORDONNANCE") || item.contains("CONSULTATION") ||
                   item == "ANTECEDENTS") {
            // A consultation's header, motifs and examination texts included, is a single item and
            // so takes this heading format; the match is case-sensitive and may fall anywhere in
            // the item.
            current.face = "TIMES NEW ROMAN";
            current.points = 12;
            current.italic = true;
            current.bold = false;
            current.color = Qt::red;
            current.alignment = Qt::AlignHCenter;
        } else if (index >= 1 && index <= 3) {
            current.points = 13;
            current.alignment = Qt::AlignHCenter;
        } else {
            current.points = 11;
            current.color = Qt::darkGreen;
            current.alignment = Qt::AlignLeft;
        }
        formats << current;
    }
    return formats;
}

// Fonts and block formats are rebuilt only when an item's format differs from the previous one;
// index 0 always builds them, since previous starts default-constructed.
void Tfm_Dossier::fillDocument(QTextDocument* document, const QStringList& items) {
    document->clear();
    document->setDocumentMargin(0);
    const QList<DossierFormat> formats = formatItems(items);
    static const QRegularExpression lineEnd(R"(\r\n|\n|\r)");
    QTextCursor cursor(document);
    // One layout at the end, not one per line.
    cursor.beginEditBlock();
    bool firstLine = true;
    DossierFormat previous;
    QTextCharFormat chars;
    QTextBlockFormat block;
    for (qsizetype index = 0; index < items.size(); ++index) {
        const DossierFormat& format = formats[index];
        if (index == 0 || !(format == previous)) {
            QFont font = ui::printFont(format.face, format.points);
            // Arial Black keeps the weight printFont gives it even when not bold; other faces are
            // set back to normal weight.
            if (format.bold && font.weight() < QFont::Bold)
                font.setWeight(QFont::Bold);
            else if (!format.bold && format.face.compare("ARIAL BLACK", Qt::CaseInsensitive) != 0)
                font.setWeight(QFont::Normal);
            font.setItalic(format.italic);
            chars = QTextCharFormat();
            chars.setFont(font);
            chars.setForeground(format.color);
            block = QTextBlockFormat();
            block.setAlignment(format.alignment);
            // Each line reads in its own direction: an Arabic one right to left from the
            // right edge, a French one with Arabic words in it left to right.
            block.setLayoutDirection(Qt::LayoutDirectionAuto);
            previous = format;
        }
        // The item and the line end after it: every line end closes one line.
        const QStringList lines = (items[index] + "\r\n").split(lineEnd);
        // The last piece, after the added line end, is left out: "a\nb" splits into "a", "b", ""
        // and writes two blocks, while an empty item writes one empty block.
        for (qsizetype line = 0; line + 1 < lines.size(); ++line) {
            // The cleared document already holds one empty block, which the first line takes
            // instead of inserting a new one, so no blank line opens the document.
            if (firstLine)
                cursor.setBlockFormat(block);
            else
                cursor.insertBlock(block);
            firstLine = false;
            // The block's own character format is what sizes a line left empty.
            cursor.setBlockCharFormat(chars);
            cursor.insertText(lines[line], chars);
        }
    }
    cursor.endEditBlock();
}

ui::PageSetup Tfm_Dossier::page(const QString& caption) {
    // A4 in millimetres, turned landscape, with 12.7 mm on every side; the caption is carried
    // along with it.
    return {QSizeF(210, 297), QPageLayout::Landscape, QMarginsF(12.7, 12.7, 12.7, 12.7), caption};
}

void Tfm_Dossier::render(QTextDocument* document, QPrinter* printer, const QString& running) {
    // At 600 dpi a millimetre is about 23.6 dots, so the foot's bottom stands about 150 dots above
    // the paper's bottom edge, and the gap before the page number is about 94 dots.
    const double dotsPerMm = printer->resolution() / 25.4;
    // Margins are read back from the printer, so the foot spans whatever margins the printer ends
    // up with.
    const QMarginsF margins = printer->pageLayout().margins(QPageLayout::Millimeter);
    ui::renderDocument(
        document, printer, [&](QPainter* painter, const QRectF& paper, int page, int pages) {
            QFont font = ui::printFont("Times New Roman", 9);
            painter->setFont(font);
            painter->setPen(Qt::darkGray);
            const double height = painter->fontMetrics().height();
            const QRectF line(paper.left() + margins.left() * dotsPerMm,
                              paper.bottom() - kFooterMm * dotsPerMm - height,
                              paper.width() - (margins.left() + margins.right()) * dotsPerMm,
                              height);
            // pages is the total the callback receives, giving for example "page 2 / 5".
            const QString number = QStringLiteral("page %1 / %2").arg(page).arg(pages);
            const double numberWidth = painter->fontMetrics().horizontalAdvance(number);
            painter->drawText(line, Qt::AlignRight | Qt::AlignBottom, number);
            // The name gives way to the number rather than run over it.
            QRectF name = line;
            name.setRight(line.right() - numberWidth - 4 * dotsPerMm);
            painter->drawText(
                name, Qt::AlignLeft | Qt::AlignBottom,
                painter->fontMetrics().elidedText(running, Qt::ElideRight, int(name.width())));
        });
}

void Tfm_Dossier::preview(QWidget* parent, const db::DataSet* patient) {
    // With no set given, the data module's current patient is printed.
    const db::DataSet* shared = patient ? patient : dm_->IBCTable_Patient;
    QStringList items;
    if (!open(shared) || !buildItems(shared, &items)) {
        ui::showError(parent, lastError_);
        return;
    }
    QTextDocument document;
    fillDocument(&document, items);
    const QString running = caption();
    ui::PrintPreview dialog(
        page(running), [&](QPrinter* printer) { render(&document, printer, running); }, parent);
    dialog.setWindowTitle("Aperçu avant impression");
    dialog.showOnlyPrinting();
    // The code is copied out before the dialog runs, so both journal entries name this patient
    // whatever the set does meanwhile.
    const QString code = shared->value("CODE_PATIENT").toString();
    // Each print writes a journal entry marked false, and each PDF export one marked true, both
    // for the same patient code.
    connect(&dialog, &ui::PrintPreview::printRequested, [this, code] {
        JournalQueries::patientPrinted(dm_->con_vireon, code, "Dossier patient", false);
    });
    connect(&dialog, &ui::PrintPreview::pdfExported, [this, code] {
        JournalQueries::patientPrinted(dm_->con_vireon, code, "Dossier patient", true);
    });
    // Modal: the document, the items and both connections last only until the dialog closes.
    dialog.exec();
}
