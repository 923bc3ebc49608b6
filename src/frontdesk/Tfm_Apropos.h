#pragma once

#include <QDialog>

// "A propos": who makes Vireon and how to reach them.
class Tfm_Apropos : public QDialog {
    Q_OBJECT
public:
    explicit Tfm_Apropos(QWidget* parent = nullptr);
};
