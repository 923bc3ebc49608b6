#include "frontdesk/Tfm_Main.h"

#include "data/Tdm_Medic.h"
#include "ui/MessageBox.h"

#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

Tfm_Main* fm_Main = nullptr;

Tfm_Main::Tfm_Main(QWidget* parent)
    : QMainWindow(parent) {
    fm_Main = this;
    setObjectName("fm_Main");
    setWindowTitle("Zumo 2015 - 2016 [Tavro GESTION D'UN CABINET MEDICAL]");
    FormCreate();
}

Tfm_Main::~Tfm_Main() {
    if (fm_Main == this)
        fm_Main = nullptr;
}

bool Tfm_Main::loadToolkitTranslations(QTranslator* translator, QString* error) {
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    const QString file = folder + "/qtbase_fr.qm";
    if (!QFileInfo::exists(file)) {
        *error = QStringLiteral("Impossible d'ouvrir le fichier \"%1\". %2")
                     .arg(file, QStringLiteral("Le fichier n'existe pas"));
        return false;
    }
    if (!translator->load(file)) {
        *error = QStringLiteral("Impossible d'ouvrir le fichier \"%1\". %2")
                     .arg(file, QStringLiteral("Le fichier n'est pas une traduction lisible"));
        return false;
    }
    return true;
}

void Tfm_Main::FormCreate() {
    // French, France, for the toolkit's texts, dates and numbers alike.
    QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
    translator_ = new QTranslator(this);
    QString error;
    if (loadToolkitTranslations(translator_, &error))
        QApplication::installTranslator(translator_);
    else
        ui::showError(nullptr, error);
}

void Tfm_Main::showModal() {
    setWindowModality(Qt::ApplicationModal);
    showMaximized();
    QEventLoop loop;
    modalLoop_ = &loop;
    loop.exec();
    modalLoop_ = nullptr;
}

void Tfm_Main::closeEvent(QCloseEvent* event) {
    event->accept();
    if (modalLoop_)
        modalLoop_->quit();
}

db::DataSet* Tfm_Main::IBCQuery_PPT() {
    if (!workQuery_)
        workQuery_ = new db::DataSet(dm_Medic->con_vireon, this);
    return workQuery_;
}

bool Tfm_Main::Recherche(const QString& n, const QString& p) {
    // Spaces and control characters around the names never count.
    const auto trimmed = [](const QString& text) {
        qsizetype first = 0;
        qsizetype last = text.size();
        while (first < last &&
               (text[first].isSpace() || text[first].category() == QChar::Other_Control))
            ++first;
        while (last > first &&
               (text[last - 1].isSpace() || text[last - 1].category() == QChar::Other_Control))
            --last;
        return text.mid(first, last - first);
    };
    db::DataSet* query = IBCQuery_PPT();
    query->close();
    query->clearParams();
    query->setSql("Select * from tb_patient\n where nom_patient=:n and prenom_patient=:p");
    const QString name = trimmed(n);
    const QString firstName = trimmed(p);
    // Names longer than their columns match nobody; the server would refuse the parameter.
    if (name.size() > 30 || firstName.size() > 50)
        query->setSql("Select * from tb_patient where 1 = 0");
    query->setParam("n", name);
    query->setParam("p", firstName);
    return query->open() && !query->isEmpty();
}
