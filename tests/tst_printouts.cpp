/*
 * Tests how prescriptions, patient histories and painted tables print: each test renders a
 * printout to PDF and reads it back through poppler's pdftotext and pdfinfo. The helpers in the
 * anonymous namespace turn that output into pages, trimmed lines, or words with millimetre boxes,
 * so tests can compare both text and position with the page's margins. Every slot runs between
 * init, which pins the clock and seeds two doctors, one patient and one consultation, and cleanup,
 * which drops the consultation window before the fixture is torn down. Expected history items come
 * from small builders (identity, emptyHistories, consultationBlock) that must match the dossier's
 * strings character for character.
 */
#include "fixture/FrontDesk.h"
#include "fixture/ModalAnswerer.h"
#include "fixture/TestMain.h"

#include "admin/DemoData.h"
#include "clinical/Tfm_Auscultation.h"
#include "clinical/Tfm_Dossier.h"
#include "clinical/Tfm_Print_Ordonnance.h"
#include "common/Clock.h"
#include "db/DataSet.h"
#include "db/Sql.h"
#include "ui/PaintedReport.h"
#include "ui/PrintPreview.h"

#include <QAction>
#include <QLabel>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QScreen>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextDocument>
#include <QToolBar>
#include <QWidgetAction>

namespace {

// init pins the clock to this day, and every seeded consultation and prescription carries it, so
// expected items built with day(kToday) match what the dossier prints.
const QDate kToday(2026, 3, 10);

// Runs a poppler tool on a PDF file and returns what it printed.
QString poppler(const QString& tool, QStringList arguments) {
    // Blocks for up to 30000 ms; a timeout or a nonzero exit code only logs stderr and yields an
    // empty string, so callers then find no pages or words and fail their own checks.
    QProcess process;
    process.start(tool, arguments);
    if (!process.waitForFinished(30000) || process.exitCode() != 0) {
        qWarning("%s failed: %s", qPrintable(tool), process.readAllStandardError().constData());
        return {};
    }
    return QString::fromUtf8(process.readAllStandardOutput());
}

// Each page's text in the order it was drawn.
QStringList pagesOf(const QString& pdf) {
    // -raw keeps content-stream order, "-" sends the text to stdout, and pages come separated by
    // form feeds; the feed after the last page leaves an empty final piece, which is dropped so a
    // 3-page PDF gives 3 entries, not 4.
    QStringList pages = poppler("pdftotext", {"-raw", "-enc", "UTF-8", pdf, "-"}).split('\f');
    if (!pages.isEmpty() && pages.last().trimmed().isEmpty())
        pages.removeLast();
    return pages;
}

QStringList linesOf(const QString& page) {
    // Blank lines vanish and the rest are trimmed, so comparisons ignore the indentation pdftotext
    // adds.
    QStringList lines = page.split('\n', Qt::SkipEmptyParts);
    for (QString& line : lines)
        line = line.trimmed();
    return lines;
}

// Page size in points, as pdfinfo gives it.
QSizeF pageSizeOf(const QString& pdf) {
    // pdfinfo prints "Page size: W x H pts" for the document; with no match (the tool failed) an
    // empty QSizeF comes back and the caller's size check fails.
    const QRegularExpressionMatch match =
        QRegularExpression(R"(Page size:\s+([\d.]+) x ([\d.]+) pts)")
            .match(poppler("pdfinfo", {pdf}));
    return match.hasMatch() ? QSizeF(match.captured(1).toDouble(), match.captured(2).toDouble())
                            : QSizeF();
}

// Where a word starts on the first page, in millimetres from the page's left edge.
double leftOfWordMm(const QString& pdf, const QString& word) {
    // Only page 1 is asked for (-f 1 -l 1), and the first word whose text is exactly `word` wins;
    // its xMin is converted from points, e.g. 72 pt gives 25.4 mm, and -1 means not found.
    const QString html = poppler("pdftotext", {"-bbox", "-f", "1", "-l", "1", pdf, "-"});
    const QRegularExpression pattern(R"re(<word xMin="([\d.]+)"[^>]*>)re" +
                                     QRegularExpression::escape(word) + "</word>");
    const QRegularExpressionMatch match = pattern.match(html);
    return match.hasMatch() ? match.captured(1).toDouble() * 25.4 / 72 : -1;
}

// 72 points to the inch and 25.4 mm to the inch, so 425.2 pt gives 150 mm.
double mm(double points) {
    return points * 25.4 / 72;
}

// A word of a PDF as pdftotext -bbox places it: its page (from 1) and its box in millimetres.
struct PdfWord {
    // Counted from 1 by wordsOf as page tags go by; a word seen before any page tag would keep 0.
    int page = 0;
    // In millimetres, y measured down from the page's top edge, as pdftotext reports it.
    QRectF box;
    // The size of the page the word lies on, in millimetres, so margin checks work per page.
    QSizeF pageSize;
    QString text;
};

QList<PdfWord> wordsOf(const QString& pdf) {
    const QString html = poppler("pdftotext", {"-bbox", "-enc", "UTF-8", pdf, "-"});
    // One pattern matches either a page tag (groups 1 and 2) or a word tag (groups 3 to 7); a
    // non-empty group 1 tells them apart.
    static const QRegularExpression tag(
        R"re(<page width="([\d.]+)" height="([\d.]+)">|<word xMin="([\d.]+)" yMin="([\d.]+)" )re"
        R"re(xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)re");
    QList<PdfWord> words;
    int page = 0;
    QSizeF size;
    // Matches come in document order, so every word takes the number and size of the latest page
    // tag before it.
    for (auto match = tag.globalMatch(html); match.hasNext();) {
        const QRegularExpressionMatch m = match.next();
        if (!m.captured(1).isEmpty()) {
            ++page;
            size = QSizeF(mm(m.captured(1).toDouble()), mm(m.captured(2).toDouble()));
            continue;
        }
        // Undoes pdftotext's XML escapes; "&amp;" goes last so that an escaped "&lt;" in the text
        // becomes "&lt;" and not "<".
        QString text = m.captured(7);
        text.replace("&lt;", "<")
            .replace("&gt;", ">")
            .replace("&quot;", "\"")
            .replace("&apos;", "'")
            .replace("&amp;", "&");
        // Both corners go through mm(), giving the box in millimetres like the page size.
        words << PdfWord{
            page,
            QRectF(QPointF(mm(m.captured(3).toDouble()), mm(m.captured(4).toDouble())),
                   QPointF(mm(m.captured(5).toDouble()), mm(m.captured(6).toDouble()))),
            size, text};
    }
    return words;
}

// Letters, presentation forms and punctuation (the Arabic comma is common to several scripts).
bool isArabic(const QString& text) {
    // True as soon as one character lies in the Arabic block or in either Arabic
    // presentation-forms block; a line mixing Latin and Arabic counts as Arabic.
    return std::any_of(text.begin(), text.end(), [](QChar c) {
        const char16_t u = c.unicode();
        return (u >= 0x0600 && u <= 0x06FF) || (u >= 0xFB50 && u <= 0xFDFF) ||
               (u >= 0xFE70 && u <= 0xFEFF);
    });
}

// The Arabic of each line of a PDF, top to bottom, as it reads: its glyphs from right to left,
// a blank where two stand apart. A glyph the fonts lacked comes back as no Arabic letter.
// `rights`, when given, gets where each line ends on the right, in mm.
QStringList arabicLinesOf(const QString& pdf, QList<double>* rights = nullptr) {
    // Keyed by page, then by the top edge in tenths of a millimetre (45.26 mm gives 453), so
    // glyphs on one line share a key and QMap's ordering yields the lines top to bottom, page by
    // page.
    QMap<QPair<int, int>, QList<PdfWord>> lines;
    for (const PdfWord& word : wordsOf(pdf))
        if (isArabic(word.text))
            lines[{word.page, qRound(word.box.top() * 10)}] << word;
    QStringList texts;
    for (QList<PdfWord>& glyphs : lines) {
        // Sorting by right edge, largest first, puts the glyphs in right-to-left reading order.
        std::sort(glyphs.begin(), glyphs.end(),
                  [](const PdfWord& a, const PdfWord& b) { return a.box.right() > b.box.right(); });
        QString text;
        for (qsizetype index = 0; index < glyphs.size(); ++index) {
            // A gap wider than an eighth of the glyph's height counts as a space: for a 4 mm tall
            // glyph, anything over 0.5 mm between two boxes.
            if (index > 0 && glyphs[index - 1].box.left() - glyphs[index].box.right() >
                                 glyphs[index].box.height() / 8)
                text += ' ';
            // pdftotext gives the shaped forms: their letters are what the patient's file holds.
            text += glyphs[index].text.normalized(QString::NormalizationForm_KC);
        }
        texts << text;
        // After the sort, the first glyph is the rightmost, so its right edge is where the line
        // ends.
        if (rights)
            *rights << glyphs.first().box.right();
    }
    return texts;
}

// The patient's age today, as the database computes it.
QString ageToday(const QDate& born) {
    const QDate today = QDate::currentDate();
    // Subtracts the years, then takes one off if this year's birthday is still ahead: born in June
    // and measured in March gives the difference minus one.
    int age = today.year() - born.year();
    if (born.addYears(age) > today)
        --age;
    return QString::number(age);
}

QString day(const QDate& date) {
    // The default locale's short format; expected items use it, so the dossier must print dates
    // the same way for the comparisons to hold.
    return QLocale().toString(date, QLocale::ShortFormat);
}

// Both the separator item and the joint inside a block; fillDocument turns it into empty lines
// (see historyLines).
const QString kSep = "\n\r";

// The identity section as the dossier's items give it: heading, name, age from the birth date,
// address, and a rule of 127 hyphens.
QStringList identity() {
    return {"IDENTIFICATION", "Nom et prénom du patient : DUPONT JEAN",
            "Age : " + ageToday(QDate(1980, 1, 1)) + " an(s)", "Adresse : 12 RUE LARBI BEN MHIDI",
            QString(127, '-')};
}

QStringList emptyHistories() {
    // "/" stands for an empty history field; the section closes with a separator item.
    return {"ANTECEDENTS",      "Familiaux : /",          "Médicaux : /",
            "Chirurgicaux : /", "Autres antécedénts : /", kSep};
}

QString consultationBlock(const QDate& date, const QString& time, const QString& motifs,
                          const QString& clinical = {}, const QString& paraclinical = {}) {
    // One item holding the header, the reasons and both examination captions, joined by kSep; an
    // empty clinical or paraclinical text leaves its caption with nothing after the colon, and the
    // captions must match the dossier's spelling exactly.
    return "CONSULTATION du " + day(date) + " -- Heure : " + time + kSep + "Motifs :" + motifs +
           kSep + "Résultats examen clinique :" + clinical + kSep +
           "Résultats examan paraclinique :" + paraclinical;
}

// The 44 hyphens that close a consultation's prescription part in the expected items.
const QString kRule = QString(44, '-');

} // namespace

class TestPrintouts : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void prescriptionPages_data();
    void prescriptionPages();
    void prescriptionPositions();
    void prescriptionLineWraps_data();
    void prescriptionLineWraps();
    void prescriptionHeadedByItsOwnDoctor();
    void printCommandOpensTheFittedPreview();

    void historyItems_data();
    void historyItems();
    void historyFormats_data();
    void historyFormats();
    void historyLines();
    void historyPagesBreakBetweenLines();
    void historyArabicInEveryStyle();
    void demoHistoriesInsideTheirPages();
    void historyPreviewFromF2();
    void previewGoesToAPage();

    void paintedTableRowsWholeUnderTheirTitles();

private:
    void addPrescription(int code, int doctor, int lines);
    void openWindow();
    QString renderPrescription();

    // Supplies the database, the data module and the main window that every test uses.
    FrontDeskFixture desk_;
    // Every PDF a test writes goes here and is removed with the test object.
    QTemporaryDir dir_;
    // Set only by openWindow; cleanup resets it before the fixture goes, since it was built on the
    // fixture's window and module.
    std::unique_ptr<Tfm_Auscultation> window_;
};

// Each slot starts from the same rows: doctors 1 and 2, one patient, and consultation 1 by doctor
// 1 on kToday, to which tests add prescriptions, lines, analyses or appointments.
void TestPrintouts::init() {
    Clock::set(QDateTime(kToday, QTime(9, 0)));
    desk_.setUp();
    VERIFY_SQL(desk_.sql(),
               "INSERT INTO TB_MEDECIN (CODE_MEDECIN, NOM_MEDECIN, PRENOM_MEDECIN, SPECIALITE, "
               "ADRESSE) VALUES (1, 'HADDAD', 'KARIM', 'GENERALISTE', '3 RUE DES PINS ORAN')");
    VERIFY_SQL(desk_.sql(),
               "INSERT INTO TB_MEDECIN (CODE_MEDECIN, NOM_MEDECIN, PRENOM_MEDECIN, SPECIALITE, "
               "ADRESSE) VALUES (2, 'BENALI', 'SAMIA', 'PEDIATRE', '8 BD KHEMISTI ORAN')");
    VERIFY_SQL(desk_.sql(),
               "INSERT INTO TB_PATIENT (CODE_PATIENT, NOM_PATIENT, PRENOM_PATIENT, SEXE, "
               "DATE_NAISSANCE, ADRESSE) VALUES ('1/2026', 'DUPONT', 'JEAN', 'MASCULIN', "
               "'1980-01-01', '12 RUE LARBI BEN MHIDI')");
    VERIFY_SQL(desk_.sql(),
               "INSERT INTO TB_CONSULTATION (CODE_CONSULTATION, CODE_PATIENT, DATE_CONSULTATION, "
               "CODE_MEDECIN, MOTIFS_CONSULTATION) VALUES (1, '1/2026', :d, 1, 'TOUX')",
               {"d", kToday});
}

void TestPrintouts::cleanup() {
    // The window goes first because it was created with the fixture's window and module, which
    // tearDown then releases.
    window_.reset();
    desk_.tearDown();
    Clock::reset();
}

// `lines` medicine lines MED01, MED02... with dosages "n CP".
void TestPrintouts::addPrescription(int code, int doctor, int lines) {
    VERIFY_SQL(desk_.sql(),
               "INSERT INTO TB_ORDONNANCE (CODE_ORDONNANCE, CODE_MEDECIN, DATE_ORDONNANCE, "
               "CODE_CONSULTATION) VALUES (:o, :m, :d, 1)",
               {"o", code}, {"m", doctor}, {"d", kToday});
    for (int line = 1; line <= lines; ++line)
        VERIFY_SQL(desk_.sql(),
                   "INSERT INTO TB_LISTE_MEDICAMENT (CODE_LIGNE, CODE_ORDONNANCE, NOM_MEDICAMENT, "
                   "POSOLOGIE) VALUES (:l, :o, :n, :p)",
                   {"l", code * 1000 + line}, {"o", code},
                   {"n", QString("MED%1").arg(line, 2, 10, QChar('0'))},
                   {"p", QString("%1 CP").arg(line)});
}

void TestPrintouts::openWindow() {
    // The patient dataset is opened and placed on the seeded patient before the window is built,
    // so the window starts on that row.
    db::DataSet* patients = desk_.module()->IBCTable_Patient;
    QVERIFY2(patients->open(), qPrintable(patients->lastError()));
    QVERIFY(patients->locate("CODE_PATIENT", "1/2026"));
    window_ = std::make_unique<Tfm_Auscultation>(desk_.window(), desk_.module());
    window_->show();
    QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
}

QString TestPrintouts::renderPrescription() {
    // QuickRep1BeforePrint prepares the printout; if it fails, the error is logged and the empty
    // path returned makes the caller's QVERIFY fail.
    Tfm_Print_Ordonnance printout(window_.get(), desk_.module());
    if (!printout.QuickRep1BeforePrint()) {
        qWarning("%s", qPrintable(printout.lastError()));
        return {};
    }
    // Each call writes the same file, replacing the last render.
    const QString path = dir_.filePath("ordonnance.pdf");
    QString error;
    if (!ui::exportPdf(
            Tfm_Print_Ordonnance::page(), [&](QPrinter* printer) { printout.render(printer); },
            path, &error)) {
        qWarning("%s", qPrintable(error));
        return {};
    }
    return path;
}

// The first page holds 17 lines under the title, each further page 26 under its blank band.
void TestPrintouts::prescriptionPages_data() {
    QTest::addColumn<int>("lines");
    QTest::addColumn<int>("pages");
    // Worked against the rule above: 18 lines are 17 on the first page plus 1, so 2 pages; 43 = 17
    // + 26 fills two; 44 needs a third.
    QTest::newRow("none: printed all the same") << 0 << 1;
    QTest::newRow("three") << 3 << 1;
    QTest::newRow("first page full") << 17 << 1;
    QTest::newRow("one more") << 18 << 2;
    QTest::newRow("second page full") << 43 << 2;
    QTest::newRow("three pages") << 44 << 3;
}

void TestPrintouts::prescriptionPages() {
    QFETCH(int, lines);
    QFETCH(int, pages);
    addPrescription(1, 1, lines);
    openWindow();
    const QString pdf = renderPrescription();
    QVERIFY(!pdf.isEmpty());

    const QSizeF size = pageSizeOf(pdf);
    // The prescription page is 150 by 210 mm within 0.1 mm; pdfinfo gives points, about 425.2 by
    // 595.3.
    QVERIFY2(qAbs(mm(size.width()) - 150) < 0.1 && qAbs(mm(size.height()) - 210) < 0.1,
             qPrintable(QString("%1 x %2 mm").arg(mm(size.width())).arg(mm(size.height()))));

    const QStringList text = pagesOf(pdf);
    QCOMPARE(text.size(), pages);
    const QStringList first = linesOf(text.value(0));
    // The patient block comes from the lines: without any, only its captions remain.
    QStringList header = {"HADDAD KARIM",
                          "GENERALISTE",
                          "3 RUE DES PINS ORAN",
                          "DUPONT JEAN",
                          "Age " + ageToday(QDate(1980, 1, 1)) + " an(s)",
                          "12 RUE LARBI BEN MHIDI",
                          "ORDONNANCE"};
    // Without lines the patient's name and address lines vanish and the age line keeps only its
    // captions.
    if (lines == 0)
        header = QStringList{"HADDAD KARIM", "GENERALISTE", "3 RUE DES PINS ORAN", "Age an(s)",
                             "ORDONNANCE"};
    QCOMPARE(first.mid(0, header.size()), header);

    QStringList expected;
    for (int line = 1; line <= lines; ++line)
        expected << QString("MED%1 ----------> %2 CP").arg(line, 2, 10, QChar('0')).arg(line);
    // Everything after the header on page 1, then every line of later pages, must equal the
    // medicine lines in order, so page breaks lose, repeat and reorder nothing.
    QStringList printed = first.mid(header.size());
    for (int page = 1; page < text.size(); ++page) {
        const QStringList more = linesOf(text[page]);
        QVERIFY2(!more.contains("ORDONNANCE"), "the title is on the first page only");
        printed << more;
    }
    QCOMPARE(printed, expected);
}

// Offsets in millimetres from the page's edge: the margin plus the band's offset.
void TestPrintouts::prescriptionPositions() {
    addPrescription(1, 1, 1);
    openWindow();
    const QString pdf = renderPrescription();
    QVERIFY(!pdf.isEmpty());
    const struct {
        const char* word;
        double left;
    } expected[] = {
        {"HADDAD", 2 + 2.1}, {"DUPONT", 2 + 86.8}, {"ORDONNANCE", 2 + 42.3}, {"MED01", 2 + 8.5}};
    for (const auto& word : expected) {
        const double left = leftOfWordMm(pdf, word.word);
        // A glyph's box starts a little right of its pen position.
        QVERIFY2(left >= word.left - 0.05 && left < word.left + 1,
                 qPrintable(QString("%1 at %2 mm").arg(word.word).arg(left)));
    }
}

// A line too wide for the page goes on below itself, within the page, whole on one page.
void TestPrintouts::prescriptionLineWraps_data() {
    QTest::addColumn<int>("before"); // short lines before it
    QTest::addColumn<QString>("medicine");
    QTest::addColumn<QString>("dosage");
    QTest::addColumn<int>("page");
    // Cut at exactly 200 characters, so the dosage can end inside a word.
    const QString words200 =
        QString("1 COMPRIME LE MATIN ET 1 COMPRIME LE SOIR AU MILIEU DU REPAS PENDANT DIX JOURS "
                "PUIS 1 COMPRIME LE SOIR PENDANT UN MOIS, A RENOUVELER TROIS FOIS SELON LA "
                "TOLERANCE ET L'AVIS DU MEDECIN TRAITANT, SANS INTERRUPTION")
            .left(200);
    QTest::newRow("39-character medicine, 48-character dosage")
        << 0 << "AMOXICILLINE ACIDE CLAVULANIQUE 1G/125M"
        << "1 CUILLERE-MESURE MATIN MIDI ET SOIR PENDANT 7 J" << 1;
    QTest::newRow("200-character dosage") << 0 << "DOLIPRANE 1000 MG" << words200 << 1;
    QTest::newRow("90-character medicine")
        << 0 << QString("ACIDE ACETYLSALICYLIQUE ET ACIDE ASCORBIQUE ").repeated(3).left(90)
        << "1 SACHET PAR JOUR" << 1;
    // 120 letters with no blank force a break inside the word itself.
    QTest::newRow("a dosage without a blank") << 0 << "VOGALENE" << QString(120, 'W') << 1;
    // After 16 short lines the first page has one slot left, and the wrapped line needs more, so
    // all of it must move to page 2.
    QTest::newRow("at the foot of a page: whole on the next")
        << 16 << "DOLIPRANE 1000 MG" << words200 << 2;
}

void TestPrintouts::prescriptionLineWraps() {
    QFETCH(int, before);
    QFETCH(QString, medicine);
    QFETCH(QString, dosage);
    QFETCH(int, page);
    // The short lines get codes 1001 upwards and the long one 1999; the test expects the long line
    // printed after them.
    addPrescription(1, 1, before);
    VERIFY_SQL(desk_.sql(),
               "INSERT INTO TB_LISTE_MEDICAMENT (CODE_LIGNE, CODE_ORDONNANCE, NOM_MEDICAMENT, "
               "POSOLOGIE) VALUES (1999, 1, :n, :p)",
               {"n", medicine}, {"p", dosage});
    openWindow();
    const QString pdf = renderPrescription();
    QVERIFY(!pdf.isEmpty());

    const QList<PdfWord> words = wordsOf(pdf);
    QVERIFY(!words.isEmpty());
    QStringList printed;
    for (const PdfWord& word : words) {
        // Within the page's 2 mm side margins and between its top and bottom edges.
        QVERIFY2(word.box.left() >= 2 - 0.1 &&
                     word.box.right() <= word.pageSize.width() - 2 + 0.1 && word.box.top() >= 0 &&
                     word.box.bottom() <= word.pageSize.height(),
                 qPrintable(QString("%1 on page %2 at %3, %4 - %5, %6 mm")
                                .arg(word.text)
                                .arg(word.page)
                                .arg(word.box.left())
                                .arg(word.box.top())
                                .arg(word.box.right())
                                .arg(word.box.bottom())));
        // Below the title on the first page; the lines only on the others.
        if (word.page == page && (page > 1 || word.box.top() > 60))
            printed << word.text;
        else
            QVERIFY2(word.page <= page, qPrintable(word.text + " after the line's page"));
    }
    // The whole line, on the one page, after the short ones.
    const QString line = medicine + " ----------> " + dosage;
    const QString all = printed.join(' ');
    // Two checks: the collected words joined with blanks match the simplified line, or, when a
    // word was broken without a blank (the run of W), the pieces match the line with every blank
    // removed.
    QVERIFY2(all.endsWith(line.simplified()) ||
                 printed.join("").endsWith(QString(line).remove(' ')),
             qPrintable(all));
}

// The shared doctors table stands on doctor 1; the prescription was written by doctor 2.
void TestPrintouts::prescriptionHeadedByItsOwnDoctor() {
    // Prescription 1 is written by doctor 2.
    addPrescription(1, 2, 2);
    openWindow();
    db::DataSet* doctors = desk_.module()->IBCTable_Medecin;
    QVERIFY2(doctors->isActive() || doctors->open(), qPrintable(doctors->lastError()));
    // Putting the shared table on doctor 1 means a header read from that table's current row would
    // show the wrong doctor; the first three lines must be doctor 2's.
    QVERIFY(doctors->locate("CODE_MEDECIN", 1));
    const QStringList page = linesOf(pagesOf(renderPrescription()).value(0));
    QCOMPARE(page.mid(0, 3), (QStringList{"BENALI SAMIA", "PEDIATRE", "8 BD KHEMISTI ORAN"}));
}

void TestPrintouts::printCommandOpensTheFittedPreview() {
    addPrescription(1, 1, 2);
    openWindow();
    const QString pdf = dir_.filePath("from-preview.pdf");
    QString state;
    ModalAnswerer answers;
    // ModalAnswerer hands each modal that opens to this callback; anything but a print preview is
    // closed and recorded, and the preview is inspected, exported, then rejected so the print
    // command returns.
    answers.act([&](QWidget* modal) {
        auto* preview = qobject_cast<ui::PrintPreview*>(modal);
        if (!preview) {
            state = "not a preview";
            modal->close();
            return;
        }
        auto* fit = preview->findChild<QAction*>("fitPageAction");
        auto* bar = preview->findChild<QToolBar*>();
        // Collects title, window state, whether the fit-page action is checked and whether the
        // export action sits on the toolbar into one string, so a single QCOMPARE reports every
        // difference.
        state = QString("%1 %2 %3 %4")
                    .arg(preview->windowTitle())
                    .arg(preview->isMaximized() ? "maximized" : "normal")
                    .arg(fit && fit->isChecked() ? "fitted" : "not fitted")
                    .arg(bar && bar->actions().contains(preview->exportAction()) ? "export"
                                                                                 : "no export");
        QString error;
        if (!preview->exportPdfTo(pdf, &error))
            state += " " + error;
        preview->reject();
    });
    // Triggering the print command opens the preview modally; the callback runs while trigger is
    // still on the stack.
    findWidget<QAction>(window_.get(), "Print_Ord")->trigger();
    // Zero pending means the callback was used, so a preview or other modal did open.
    QCOMPARE(answers.pending(), 0);
    QCOMPARE(state, QString("Aperçu avant impression maximized fitted export"));
    const QStringList page = linesOf(pagesOf(pdf).value(0));
    // The last two lines of the exported page are the two medicine lines in order.
    QCOMPARE(page.mid(page.size() - 2),
             (QStringList{"MED01 ----------> 1 CP", "MED02 ----------> 2 CP"}));
}

// Patient 1/2026 (DUPONT JEAN, empty histories, consultation 1 of kToday with reasons
// "TOUX") and what each case adds to it.
void TestPrintouts::historyItems_data() {
    QTest::addColumn<QStringList>("statements");
    QTest::addColumn<QStringList>("expected");
    const QDate early(2026, 1, 5);
    // What a consultation with no prescription, analysis or appointment adds: its block, a
    // separator, the rule and two separators.
    const QStringList bare = {consultationBlock(kToday, "", "TOUX"), kSep, kRule, kSep, kSep};

    // With no consultation only the identity and the filled histories remain.
    QTest::newRow("no consultation")
        << QStringList{"DELETE FROM TB_CONSULTATION",
                       "UPDATE TB_PATIENT SET ANTECEDENT_FAMILIAUX = 'DIABETE', "
                       "ANTECEDENT_MEDICAUX = 'ASTHME', ANTECEDENT_CHIRURGICAUX = "
                       "'APPENDICECTOMIE', AUTRES_ANTECEDENTS = 'TABAC'"}
        << identity() + QStringList{"ANTECEDENTS",
                                    "Familiaux : DIABETE",
                                    "Médicaux : ASTHME",
                                    "Chirurgicaux : APPENDICECTOMIE",
                                    "Autres antécedénts : TABAC",
                                    kSep};
    QTest::newRow("bare consultation, empty histories")
        << QStringList{} << identity() + emptyHistories() + bare;
    // After the name, the column holds a fixed 37 blanks whatever the name's length (the SPASFON
    // row below gets 37 too), and the heading ends in "Posologie " with a trailing blank.
    QTest::newRow("texts, time, prescription, appointment")
        << QStringList{"UPDATE TB_CONSULTATION SET HEURE_VISITE = '09:30:15', "
                       "RESULTAS_EXAMEN_CLINIQUE = 'TA 12/8', RESULTAS_EXAMEN_PARACLINIQUE = "
                       "'RADIO NORMALE'",
                       "INSERT INTO TB_ORDONNANCE VALUES (7, 1, '2026-03-10', 1)",
                       "INSERT INTO TB_LISTE_MEDICAMENT VALUES (7, 'DOLIPRANE', '3 FOIS', 1)",
                       "INSERT INTO TB_LISTE_MEDICAMENT VALUES (7, 'AUGMENTIN', '2 FOIS', 2)",
                       "INSERT INTO TB_RDV (CODE_RDV, CODE_PATIENT, NOTE, CODE_MEDECIN, "
                       "CODE_CONSULTATION, DATE_RDV) VALUES (1, '1/2026', 'CONTROLE', 1, 1, "
                       "'2026-03-17')"}
        << identity() + emptyHistories() +
               QStringList{
                   consultationBlock(kToday, "09:30:15", "TOUX", "TA 12/8", "RADIO NORMALE"),
                   kSep,
                   "ORDONNANCE N°7",
                   "Médicament" + QString(46, ' ') + "Posologie ",
                   "DOLIPRANE" + QString(37, ' ') + "3 FOIS",
                   "AUGMENTIN" + QString(37, ' ') + "2 FOIS",
                   kRule,
                   "RDV pris pour le, " + day(QDate(2026, 3, 17)) + " - MOTIF: CONTROLE",
                   kSep,
                   kSep};
    // The analyses heading carries only the first analysis's date; each analysis adds its own
    // designation line.
    QTest::newRow("two analyses: the first one's date once")
        << QStringList{"INSERT INTO TB_ANALYSES VALUES (1, 1, 'NFS', '2026-03-11')",
                       "INSERT INTO TB_ANALYSES VALUES (2, 1, 'GLYCEMIE', '2026-03-12')"}
        << identity() + emptyHistories() +
               QStringList{consultationBlock(kToday, "", "TOUX"),
                           kSep,
                           kRule,
                           kSep,
                           "Analyses demandées le, " + day(QDate(2026, 3, 11)),
                           "Désignation : NFS",
                           "Désignation : GLYCEMIE",
                           kSep};
    // Prescription 3 has no lines and prints nothing; only prescription 4 appears, and with no
    // appointment the part ends rule, separator, separator.
    QTest::newRow("a prescription without lines adds nothing")
        << QStringList{"INSERT INTO TB_ORDONNANCE VALUES (3, 1, '2026-03-10', 1)",
                       "INSERT INTO TB_ORDONNANCE VALUES (4, 1, '2026-03-10', 1)",
                       "INSERT INTO TB_LISTE_MEDICAMENT VALUES (4, 'SPASFON', '1 CP', 1)"}
        << identity() + emptyHistories() +
               QStringList{consultationBlock(kToday, "", "TOUX"),
                           kSep,
                           "ORDONNANCE N°4",
                           "Médicament" + QString(46, ' ') + "Posologie ",
                           "SPASFON" + QString(37, ' ') + "1 CP",
                           kRule,
                           kSep,
                           kSep};
    // Consultation 2 is inserted after consultation 1 with an earlier date and must follow its
    // whole block.
    QTest::newRow("entered later with an earlier date comes after")
        << QStringList{"INSERT INTO TB_CONSULTATION (CODE_CONSULTATION, CODE_PATIENT, "
                       "DATE_CONSULTATION, CODE_MEDECIN, MOTIFS_CONSULTATION) VALUES (2, "
                       "'1/2026', '2026-01-05', 1, 'FIEVRE')"}
        << identity() + emptyHistories() + bare +
               QStringList{consultationBlock(early, "", "FIEVRE"), kSep, kRule, kSep, kSep};
}

void TestPrintouts::historyItems() {
    QFETCH(QStringList, statements);
    QFETCH(QStringList, expected);
    for (const QString& statement : statements)
        VERIFY_SQL(desk_.sql(), statement);
    db::DataSet* patients = desk_.module()->IBCTable_Patient;
    QVERIFY2(patients->open(), qPrintable(patients->lastError()));
    QVERIFY(patients->locate("CODE_PATIENT", "1/2026"));

    Tfm_Dossier dossier(desk_.module());
    QStringList items;
    // The dossier is opened on the dataset's current row before its items are built; a failure of
    // either shows its lastError.
    QVERIFY2(dossier.open(patients) && dossier.buildItems(patients, &items),
             qPrintable(dossier.lastError()));
    QCOMPARE(items, expected);
    // The caption is the patient's name, "DOSSIER N°" and the patient's code.
    QCOMPARE(dossier.caption(), QString("DUPONT JEAN DOSSIER N° 1/2026"));
}

// The four rules over a document's items; what a rule does not name carries over.
void TestPrintouts::historyFormats_data() {
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("face");
    QTest::addColumn<int>("points");
    QTest::addColumn<bool>("bold");
    QTest::addColumn<bool>("italic");
    QTest::addColumn<QColor>("color");
    QTest::addColumn<int>("alignment");
    const QColor red(Qt::red);
    const QColor green(0, 128, 0);
    // Alignments are compared as ints because the data column holds an int.
    const int centre = Qt::AlignHCenter;
    const int left = Qt::AlignLeft;
    QTest::newRow("IDENTIFICATION") << 0 << "ARIAL BLACK" << 13 << true << false << red << centre;
    QTest::newRow("identity line") << 2 << "ARIAL BLACK" << 13 << true << false << red << centre;
    QTest::newRow("hyphens") << 4 << "ARIAL BLACK" << 11 << true << false << green << left;
    QTest::newRow("ANTECEDENTS") << 5 << "TIMES NEW ROMAN" << 12 << false << true << red << centre;
    QTest::newRow("history line") << 6 << "TIMES NEW ROMAN" << 11 << false << true << green << left;
    QTest::newRow("separator item")
        << 7 << "TIMES NEW ROMAN" << 11 << false << true << green << left;
    QTest::newRow("consultation block")
        << 8 << "TIMES NEW ROMAN" << 12 << false << true << red << centre;
    QTest::newRow("ORDONNANCE N°")
        << 9 << "TIMES NEW ROMAN" << 12 << false << true << red << centre;
    QTest::newRow("medicine line")
        << 10 << "TIMES NEW ROMAN" << 11 << false << true << green << left;
    QTest::newRow("note in capitals")
        << 11 << "TIMES NEW ROMAN" << 12 << false << true << red << centre;
    QTest::newRow("note in small letters")
        << 12 << "TIMES NEW ROMAN" << 11 << false << true << green << left;
    QTest::newRow("blanks around")
        << 13 << "TIMES NEW ROMAN" << 12 << false << true << red << centre;
}

void TestPrintouts::historyFormats() {
    QFETCH(int, index);
    // Fourteen items, one per data row's index: 4 is the hyphen rule, 11 a note in capitals, 12
    // one in small letters, and 13 a heading wrapped in blanks, a tab and kSep that must still be
    // formatted as a heading.
    const QStringList items = {
        "IDENTIFICATION",
        "Nom et prénom du patient : DUPONT JEAN",
        "Age : 46 an(s)",
        "Adresse : ",
        QString(127, '-'),
        "ANTECEDENTS",
        "Familiaux : /",
        kSep,
        consultationBlock(kToday, "", "TOUX"),
        "ORDONNANCE N°4",
        "DOLIPRANE" + QString(37, ' ') + "3 FOIS",
        "RDV pris pour le, 17/03/2026 - MOTIF: CONSULTATION DE CONTROLE",
        "Désignation : consultation cardiologie",
        " \tANTECEDENTS\n\r",
    };
    // value(index) yields a default DossierFormat if formatItems returned fewer entries, so the
    // QTESTs then fail instead of crashing.
    const DossierFormat format = Tfm_Dossier::formatItems(items).value(index);
    QTEST(format.face, "face");
    QTEST(format.points, "points");
    QTEST(format.bold, "bold");
    QTEST(format.italic, "italic");
    QTEST(format.color, "color");
    QTEST(int(format.alignment), "alignment");
}

// "\n\r" inside an item leaves one empty line, a separator item three.
void TestPrintouts::historyLines() {
    QTextDocument document;
    // Six items give ten blocks: "A"+kSep+"B" becomes A, an empty line and B, and the separator
    // item three empty lines.
    Tfm_Dossier::fillDocument(&document, {"IDENTIFICATION", "A" + kSep + "B", kSep, "D", "E", "F"});
    QStringList lines;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
        lines << block.text();
    QCOMPARE(lines, (QStringList{"IDENTIFICATION", "A", "", "B", "", "", "", "D", "E", "F"}));
    // Block 1 is the "A" of the second item, checked for centring and red; the last block, from
    // "F", for left alignment at 11 points.
    const QTextBlock second = document.findBlockByNumber(1);
    QCOMPARE(second.blockFormat().alignment(), Qt::AlignHCenter);
    QCOMPARE(second.charFormat().foreground().color(), QColor(Qt::red));
    const QTextBlock last = document.lastBlock();
    QCOMPARE(last.blockFormat().alignment(), Qt::AlignLeft);
    QCOMPARE(last.charFormat().fontPointSize(), 11.0);
}

// A long history in every size its rules give, on the printer's pages: each line printed once,
// in order, inside the page's margins; in the bottom margin only the running foot.
void TestPrintouts::historyPagesBreakBetweenLines() {
    QStringList items = identity() + emptyHistories();
    // 900 synthetic lines: each multiple of 9 a consultation, each other multiple of 13 a
    // separator, the rest designations; 117 = 9 x 13 is a consultation because the test on 9 comes
    // first.
    for (int line = 1; line <= 900; ++line) {
        if (line % 9 == 0)
            items << consultationBlock(kToday, "09:30:15", QString("MOTIF %1").arg(line));
        else if (line % 13 == 0)
            items << kSep;
        else
            items << QString("Désignation : ligne %1").arg(line);
    }
    QTextDocument document;
    Tfm_Dossier::fillDocument(&document, items);
    // Non-blank blocks, simplified like the PDF lines, since pdftotext loses empty lines and
    // repeated blanks.
    QStringList expected;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
        if (!block.text().trimmed().isEmpty())
            expected << block.text().simplified();

    const QString running = "DUPONT JEAN DOSSIER N° 1/2026";
    const QString pdf = dir_.filePath("long.pdf");
    QString error;
    QVERIFY2(ui::exportPdf(
                 Tfm_Dossier::page(running),
                 [&](QPrinter* printer) { Tfm_Dossier::render(&document, printer, running); }, pdf,
                 &error),
             qPrintable(error));

    const QStringList pages = pagesOf(pdf);
    // More than ten pages, so many page breaks are exercised.
    QVERIFY(pages.size() > 10);
    const double margin = 12.7;
    QMap<int, QStringList> feet;
    for (const PdfWord& word : wordsOf(pdf)) {
        // Words starting inside the 12.7 mm bottom margin are the foot; the rest must lie between
        // both margins, within 0.3 mm.
        if (word.box.top() > word.pageSize.height() - margin) {
            // The foot sits in the margin, its bottom 6.35 mm above the sheet's edge.
            QVERIFY2(word.box.bottom() <= word.pageSize.height() - 6.35 + 0.3,
                     qPrintable(word.text));
            feet[word.page] << word.text;
            continue;
        }
        QVERIFY2(word.box.top() >= margin - 0.3 &&
                     word.box.bottom() <= word.pageSize.height() - margin + 0.3,
                 qPrintable(QString("%1 on page %2, %3 to %4 mm")
                                .arg(word.text)
                                .arg(word.page)
                                .arg(word.box.top())
                                .arg(word.box.bottom())));
    }
    QStringList printed;
    for (qsizetype page = 0; page < pages.size(); ++page) {
        // Each page's foot, read word by word, is the running caption then "page n / N"; N is the
        // number of pages pdftotext found.
        QCOMPARE(feet.value(int(page) + 1).join(' '),
                 QString("%1 page %2 / %3").arg(running).arg(page + 1).arg(pages.size()));
        // The foot's two ends come as lines of their own.
        const QStringList foot = {running, QString("page %1 / %2").arg(page + 1).arg(pages.size())};
        // The foot's two halves come back as separate lines, so lines equal to either are dropped
        // from the body text.
        for (const QString& line : linesOf(pages[page]))
            if (!foot.contains(line.simplified()))
                printed << line.simplified();
    }
    // Line by line first, for a message showing five lines of context on each side, then the
    // counts, which catch a missing or extra tail.
    for (qsizetype line = 0; line < std::min(printed.size(), expected.size()); ++line)
        QVERIFY2(printed[line] == expected[line],
                 qPrintable(QString("line %1: %2 | expected: %3")
                                .arg(line)
                                .arg(printed.mid(line - 2, 5).join(" / "),
                                     expected.mid(line - 2, 5).join(" / "))));
    QCOMPARE(printed.size(), expected.size());
}

// Arabic in every column the history prints, in each of its styles: Arial Black bold for the
// identity, Times New Roman italic for the rest. Each word comes back from the PDF, and a
// line reads in its own direction.
void TestPrintouts::historyArabicInEveryStyle() {
    // ASCII_CHAR(10) puts a line break inside the medical history, so that field prints as two
    // lines.
    VERIFY_SQL(desk_.sql(),
               "UPDATE TB_PATIENT SET NOM_PATIENT = 'بن علي', PRENOM_PATIENT = 'فاطمة', "
               "ADRESSE = 'حي النصر، وهران', ANTECEDENT_FAMILIAUX = 'سكري', "
               "ANTECEDENT_MEDICAUX = 'ربو مزمن' || ASCII_CHAR(10) || 'منذ الطفولة', "
               "ANTECEDENT_CHIRURGICAUX = 'استئصال الزائدة', "
               "AUTRES_ANTECEDENTS = 'حساسية البنسلين'");
    VERIFY_SQL(desk_.sql(), "UPDATE TB_CONSULTATION SET MOTIFS_CONSULTATION = 'سعال وحمى', "
                            "RESULTAS_EXAMEN_CLINIQUE = 'ضغط الدم طبيعي', "
                            "RESULTAS_EXAMEN_PARACLINIQUE = 'تصوير الصدر سليم'");
    VERIFY_SQL(desk_.sql(), "INSERT INTO TB_ORDONNANCE VALUES (7, 1, '2026-03-10', 1)");
    VERIFY_SQL(desk_.sql(), "INSERT INTO TB_LISTE_MEDICAMENT VALUES (7, 'DOLIPRANE', "
                            "'قرص واحد صباحا ومساء', 1)");
    db::DataSet* patients = desk_.module()->IBCTable_Patient;
    QVERIFY2(patients->open(), qPrintable(patients->lastError()));
    QVERIFY(patients->locate("CODE_PATIENT", "1/2026"));
    Tfm_Dossier dossier(desk_.module());
    QStringList items;
    QVERIFY2(dossier.open(patients) && dossier.buildItems(patients, &items),
             qPrintable(dossier.lastError()));
    QTextDocument document;
    Tfm_Dossier::fillDocument(&document, items);
    const QString pdf = dir_.filePath("arabe.pdf");
    QString error;
    // The page setup uses the dossier's caption and the render a different running text; only the
    // Arabic lines are checked here.
    QVERIFY2(ui::exportPdf(
                 Tfm_Dossier::page(dossier.caption()),
                 [&](QPrinter* printer) { Tfm_Dossier::render(&document, printer, "ARABE"); }, pdf,
                 &error),
             qPrintable(error));

    QList<double> rights;
    // rights receives each Arabic line's right end, in the same order as the lines.
    const QStringList lines = arabicLinesOf(pdf, &rights);
    // Eleven lines top to bottom: name, address, four history fields with the medical one in two
    // lines, reasons, both results and the dosage.
    const QStringList expected = {"بن علي فاطمة",     "حي النصر، وهران",     "سكري",
                                  "ربو مزمن",         "منذ الطفولة",         "استئصال الزائدة",
                                  "حساسية البنسلين",  "سعال وحمى",           "ضغط الدم طبيعي",
                                  "تصوير الصدر سليم", "قرص واحد صباحا ومساء"};
    QCOMPARE(lines, expected);

    // A line all in Arabic runs from the right margin, as the French ones from the left.
    const double right = rights.value(lines.indexOf("منذ الطفولة"));
    // The landscape page is 297 mm wide with a 12.7 mm margin, so that line must end within 1 mm
    // of 284.3 mm.
    QVERIFY2(qAbs(right - (297 - 12.7)) < 1, qPrintable(QString("ends at %1 mm").arg(right)));
}

// The demo practice's histories as the preview shows them and exports them: every word inside
// its page's margins but the foot's, which is the patient's and says "page n / N".
void TestPrintouts::demoHistoriesInsideTheirPages() {
    // Consultations are deleted before the patients and doctors they refer to, leaving the tables
    // empty for the demo data.
    for (const char* table : {"TB_CONSULTATION", "TB_PATIENT", "TB_MEDECIN"})
        VERIFY_SQL(desk_.sql(), QString("DELETE FROM %1").arg(table));
    DemoData::Summary summary;
    QString error;
    // The summary reports, among other counts, how many patients were loaded; the final check
    // compares it with the patients walked.
    QVERIFY2(
        DemoData::load(desk_.sql(), "secretaire", "docteur", QDate(2026, 12, 13), &summary, &error),
        qPrintable(error));
    db::DataSet* patients = desk_.module()->IBCTable_Patient;
    QVERIFY2(patients->open() && patients->first(), qPrintable(patients->lastError()));
    int checked = 0;
    // Walks every patient from the first until eof or until next fails, rebuilding and exporting
    // each dossier.
    while (!patients->eof()) {
        Tfm_Dossier dossier(desk_.module());
        QStringList items;
        QVERIFY2(dossier.open(patients) && dossier.buildItems(patients, &items),
                 qPrintable(dossier.lastError()));
        QTextDocument document;
        Tfm_Dossier::fillDocument(&document, items);
        const QString running = dossier.caption();
        // Every patient writes the same file, read back before the next one overwrites it.
        const QString pdf = dir_.filePath("demo.pdf");
        {
            ui::PrintPreview preview(Tfm_Dossier::page(running), [&](QPrinter* printer) {
                Tfm_Dossier::render(&document, printer, running);
            });
            preview.show();
            QVERIFY(QTest::qWaitForWindowExposed(&preview));
            QVERIFY2(preview.exportPdfTo(pdf, &error), qPrintable(error));
        }
        const QList<PdfWord> words = wordsOf(pdf);
        // The last word's page is the page count; a PDF without words gives 0 and the foot checks
        // are skipped.
        const int pages = words.isEmpty() ? 0 : words.last().page;
        QMap<int, QStringList> feet;
        for (const PdfWord& word : words) {
            if (word.box.top() > word.pageSize.height() - 12.7) {
                feet[word.page] << word.text;
                continue;
            }
            QVERIFY2(word.box.top() >= 12.7 - 0.3 &&
                         word.box.bottom() <= word.pageSize.height() - 12.7 + 0.3,
                     qPrintable(QString("%1: %2 on page %3, %4 to %5 mm")
                                    .arg(running, word.text)
                                    .arg(word.page)
                                    .arg(word.box.top())
                                    .arg(word.box.bottom())));
        }
        // Every page from 1 to N must carry its own foot, so a page without one fails.
        for (int page = 1; page <= pages; ++page)
            QCOMPARE(feet.value(page).join(' '),
                     QString("%1 page %2 / %3").arg(running).arg(page).arg(pages));
        ++checked;
        if (!patients->next())
            break;
    }
    // One check per loaded patient: fewer means the walk stopped early.
    QCOMPARE(checked, summary.patients);
}

void TestPrintouts::historyPreviewFromF2() {
    VERIFY_SQL(desk_.sql(), "INSERT INTO TB_ANALYSES VALUES (1, 1, 'NFS', '2026-03-11')");
    // F2 is pressed in the main window, so the doctor logs in and that window must be active for
    // the key to reach it.
    desk_.logIn("DOCTEUR", "MEDECIN");
    QApplication::setActiveWindow(desk_.window());
    QVERIFY(QTest::qWaitForWindowActive(desk_.window()));
    db::DataSet* patients = desk_.module()->IBCTable_Patient;
    QVERIFY2(patients->isActive() || patients->open(), qPrintable(patients->lastError()));
    QVERIFY(patients->locate("CODE_PATIENT", "1/2026"));

    const QString pdf = dir_.filePath("dossier.pdf");
    QString state;
    ModalAnswerer answers;
    answers.act([&](QWidget* modal) {
        auto* preview = qobject_cast<ui::PrintPreview*>(modal);
        if (!preview) {
            state = ModalAnswerer::describe(modal);
            modal->close();
            return;
        }
        const QPageLayout layout = preview->printer()->pageLayout();
        QStringList commands;
        auto* bar = preview->findChild<QToolBar*>();
        // Counts visible toolbar commands only, without separators or widget actions such as the
        // page box; the expected result is two, the last being the export.
        for (QAction* action : bar->actions())
            if (action->isVisible() && !action->isSeparator() &&
                !qobject_cast<QWidgetAction*>(action))
                commands << action->text();
        // The page shown and the box to go to another stay beside printing.
        auto* page = preview->findChild<QLabel*>("lbl_Page");
        auto* box = preview->findChild<QSpinBox*>("spin_Page");
        // Any missing, hidden or wrong page label or page box adds a marker that makes the command
        // part of the state differ.
        if (!page || !page->isVisible() || page->text() != "page 1 / 1" || !box ||
            !box->isVisible())
            commands << "no page shown";
        // Five fields joined by '|': commands, title, document name, orientation and margins,
        // compared at once below.
        state =
            QString("%1|%2|%3|%4|%5")
                .arg(commands.size() == 2 && commands.last() == "Exporter en PDF"
                         ? "print and export"
                         : commands.join(','))
                .arg(preview->windowTitle(), preview->printer()->docName())
                .arg(layout.orientation() == QPageLayout::Landscape ? "landscape" : "portrait")
                .arg(layout.margins(QPageLayout::Millimeter) == QMarginsF(12.7, 12.7, 12.7, 12.7)
                         ? "margins"
                         : "other margins");
        QString error;
        if (!preview->exportPdfTo(pdf, &error))
            state += "|" + error;
        preview->reject();
    });
    QTest::keyClick(desk_.window(), Qt::Key_F2);
    QCOMPARE(answers.pending(), 0);
    QCOMPARE(state, QString("print and export|Aperçu avant impression|DUPONT JEAN DOSSIER N° "
                            "1/2026|landscape|margins"));
    const QSizeF size = pageSizeOf(pdf);
    // Landscape A4, 297 by 210 mm within 0.1 mm.
    QVERIFY2(qAbs(mm(size.width()) - 297) < 0.1 && qAbs(mm(size.height()) - 210) < 0.1,
             qPrintable(QString("%1 x %2 mm").arg(mm(size.width())).arg(mm(size.height()))));
    // All pages are joined before splitting, so the checks do not depend on where the page breaks
    // fall.
    const QStringList lines = linesOf(pagesOf(pdf).join('\n'));
    QCOMPARE(lines.value(0), QString("IDENTIFICATION"));
    QVERIFY2(lines.contains("Désignation : NFS"), qPrintable(lines.join('|')));
}

// The preview of a long document: "page n / N", a box that goes to the page typed, and room
// for the page once it is not maximized (where no window manager maximizes it, say).
void TestPrintouts::previewGoesToAPage() {
    QTextDocument document;
    QStringList items = {"IDENTIFICATION"};
    // 200 lines plus the heading make well over three pages.
    for (int line = 1; line <= 200; ++line)
        items << QString("Ligne %1").arg(line);
    Tfm_Dossier::fillDocument(&document, items);
    ui::PrintPreview preview(Tfm_Dossier::page("LONG"), [&](QPrinter* printer) {
        Tfm_Dossier::render(&document, printer, "LONG");
    });
    preview.show();
    QVERIFY(QTest::qWaitForWindowExposed(&preview));
    auto* view = preview.findChild<QPrintPreviewWidget*>();
    auto* page = preview.findChild<QLabel*>("lbl_Page");
    auto* box = preview.findChild<QSpinBox*>("spin_Page");
    QVERIFY(view && page && box);
    // Polls until the preview reports more than three pages, since its page count may not be final
    // as soon as it is shown.
    QTRY_VERIFY(view->pageCount() > 3);
    const int pages = view->pageCount();
    QCOMPARE(page->text(), QString("page 1 / %1").arg(pages));
    QCOMPARE(box->accessibleName(), QString("Aller à la page"));
    QCOMPARE(box->maximum(), pages);

    box->setFocus();
    // Selecting everything first makes the typed "3" replace the current value; Return commits it.
    box->selectAll();
    QTest::keyClicks(box, "3");
    QTest::keyClick(box, Qt::Key_Return);
    QCOMPARE(view->currentPage(), 3);
    QCOMPARE(page->text(), QString("page 3 / %1").arg(pages));
    // The dialog's own arrows move the page shown too.
    auto* bar = preview.findChild<QToolBar*>();
    QWidget* next = nullptr;
    for (QAction* action : bar->actions())
        if (action->text() == "Next page" || action->text() == "Page suivante")
            next = bar->widgetForAction(action);
    QVERIFY(next);
    QTest::mouseClick(next, Qt::LeftButton);
    // Polls because the label follows the view's page change; the box must follow it too, to 4.
    QTRY_COMPARE(page->text(), QString("page 4 / %1").arg(pages));
    QCOMPARE(box->value(), 4);

    preview.setWindowState(Qt::WindowNoState);
    // Once restored, the preview must cover at least three quarters of the available screen each
    // way: on 1920 by 1040 available, at least 1440 by 780.
    const QSize available = preview.screen()->availableGeometry().size();
    QVERIFY2(preview.width() >= available.width() * 3 / 4 &&
                 preview.height() >= available.height() * 3 / 4,
             qPrintable(QString("%1 x %2 on %3 x %4")
                            .arg(preview.width())
                            .arg(preview.height())
                            .arg(available.width())
                            .arg(available.height())));
}

// A long painted table: every row once, whole on one page under the column titles, inside the
// margins, and a long text wrapped within its own column, a word without spaces included.
void TestPrintouts::paintedTableRowsWholeUnderTheirTitles() {
    // Five letters plus 60 X with no blank, too wide for its column, so it must break inside the
    // word.
    const QString unbroken = "POSTE" + QString(60, 'X');
    ui::PaintedReport report("Arial", 9);
    report.addText("JOURNAL", Qt::AlignHCenter, true, 1.5);
    std::vector<QStringList> rows;
    for (int row = 1; row <= 300; ++row) {
        // A name typed in Arabic prints in Arabic, from the fonts' Arabic face.
        const QString name = row % 50 == 0   ? QString("NOM TRES LONG ").repeated(12).trimmed()
                             : row % 77 == 0 ? QStringLiteral("بن علي")
                                             : QStringLiteral("PATIENT");
        // Each row starts with R001..R300 and ends with M001..M300, which mark where it starts and
        // ends in the PDF.
        rows.push_back({QStringLiteral("R%1").arg(row, 3, 10, QChar('0')), name,
                        row % 70 == 0 ? unbroken : QStringLiteral("ACCUEIL"),
                        QStringLiteral("M%1").arg(row, 3, 10, QChar('0'))});
    }
    report.addTable({{"Ligne"}, {"Patient"}, {"Poste"}, {"Montant", Qt::AlignRight}},
                    std::move(rows));
    report.addText("Total : 300 lignes");
    const QString pdf = dir_.filePath("painted.pdf");
    QString error;
    // A4 portrait with 15 mm on every side, the bounds every word is checked against.
    const ui::PageSetup page{QSizeF(210, 297), QPageLayout::Portrait, QMarginsF(15, 15, 15, 15),
                             "Essai"};
    QVERIFY2(ui::exportPdf(
                 page, [&](QPrinter* printer) { report.render(printer); }, pdf, &error),
             qPrintable(error));

    const QList<PdfWord> words = wordsOf(pdf);
    QMap<QString, PdfWord> rowStart, rowEnd;
    QMap<int, double> titlesBottom; // page: the column titles' foot
    // Start values that any real edge replaces on the first min or max.
    double postLeft = 1e9, amountLeft = 1e9, postRight = 0;
    for (const PdfWord& word : words) {
        QVERIFY2(word.box.left() >= 15 - 0.3 && word.box.right() <= 210 - 15 + 0.3 &&
                     word.box.top() >= 15 - 0.3 && word.box.bottom() <= 297 - 15 + 0.3,
                 qPrintable(word.text));
        // A page's "Ligne" is its column titles; its bottom edge is where rows may begin.
        if (word.text == "Ligne")
            titlesBottom[word.page] = word.box.bottom();
        // Four characters starting with R can only be a row code here; each must appear once, so
        // no row repeats across a page break.
        if (word.text.startsWith('R') && word.text.size() == 4) {
            QVERIFY2(!rowStart.contains(word.text), qPrintable(word.text + " twice"));
            rowStart[word.text] = word;
        }
        // The smallest left edge among amounts is where the amount column begins.
        if (word.text.startsWith('M') && word.text.size() == 4) {
            rowEnd[word.text] = word;
            amountLeft = std::min(amountLeft, word.box.left());
        }
        // Pieces of the unbroken word start either with "POSTE" or with X, so their extent is that
        // column's width in use.
        if (word.text.startsWith("POSTE") || word.text.startsWith("XX")) {
            postLeft = std::min(postLeft, word.box.left());
            postRight = std::max(postRight, word.box.right());
        }
    }
    QCOMPARE(rowStart.size(), 300);
    QVERIFY(titlesBottom.size() > 2);
    for (auto it = rowStart.cbegin(); it != rowStart.cend(); ++it) {
        // A row's amount on the same page as its code means the row was not split; its top must
        // lie below that page's titles.
        const PdfWord& end = rowEnd.value("M" + it.key().mid(1));
        QCOMPARE(end.page, it->page);
        QVERIFY2(titlesBottom.contains(it->page) && titlesBottom[it->page] < it->box.top(),
                 qPrintable(it.key()));
    }
    // The unbroken word went to several lines of its column, clear of the amounts.
    QVERIFY(postLeft < postRight);
    // The wrapped word stays left of every amount, so it did not spill into the next column.
    QVERIFY2(postRight < amountLeft, qPrintable(QString("%1 %2").arg(postRight).arg(amountLeft)));
    // Exactly four pieces start with "POSTE", one per row that is a multiple of 70, so each
    // unbroken word was printed once.
    QVERIFY(std::count_if(words.cbegin(), words.cend(),
                          [&](const PdfWord& word) { return word.text.startsWith("POSTE"); }) == 4);
    QCOMPARE(pagesOf(pdf).last().contains("Total : 300 lignes"), true);
    // The three rows that are multiples of 77 give three Arabic lines, each reading the same name
    // back.
    QCOMPARE(arabicLinesOf(pdf), QStringList(3, QStringLiteral("بن علي")));
}

// Builds the test executable's main for this class.
VIREON_TEST_MAIN(TestPrintouts)
#include "tst_printouts.moc"
