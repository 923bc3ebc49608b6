/*
 * Builds the fixed-size "A propos" dialog: a computer icon taken from the current style sits at
 * the left, beside a column of name, version, tagline and contact text, with a default OK button
 * below that accepts and closes it.
 */
#include "frontdesk/Tfm_Apropos.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

Tfm_Apropos::Tfm_Apropos(QWidget* parent)
    : QDialog(parent) {
    setObjectName("fm_Apropos");
    setWindowTitle("A propos");
    // Only the close button is kept, with the fixed-size hint, so no minimise, maximise or resize
    // is offered where the platform honours these flags.
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowCloseButtonHint);

    auto* icon = new QLabel(this);
    icon->setPixmap(style()->standardIcon(QStyle::SP_ComputerIcon).pixmap(64, 64));
    auto* name = new QLabel("<b>Vireon</b>", this);
    name->setStyleSheet("font-size: 18pt;");
    auto* version = new QLabel("Version 2.0", this);
    auto* line = new QLabel("GESTION D'UN CABINET MEDICAL", this);
    auto* contact = new QLabel(
        "Pour toute question, suggestion ou demande d'assistance, écrivez à "
        "support@vireon.example ou appelez le 021 00 00 00 du dimanche au jeudi, de 8 h à 17 h.",
        this);
    // Word wrap lets the long contact sentence fold inside the 420-pixel width set below instead
    // of widening the dialog.
    contact->setWordWrap(true);
    auto* ok = new QPushButton("OK", this);
    ok->setObjectName("OKButton");
    // Default button: Enter anywhere in the dialog closes it.
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);

    auto* text = new QVBoxLayout;
    for (QLabel* label : {name, version, line, contact})
        text->addWidget(label);
    auto* top = new QHBoxLayout;
    top->addWidget(icon, 0, Qt::AlignTop);
    top->addLayout(text, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(ok, 0, Qt::AlignRight);
    setFixedSize(420, 220);
}
