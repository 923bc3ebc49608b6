/*
 * Shows the state of a data source's set as a label, read again on each stateChange of the source;
 * a missing source or set reads as Inactive.
 */
#include "ui/DbStateStatus.h"

namespace ui {

DbStateStatus::DbStateStatus(QWidget* parent)
    : QLabel(parent) {
    showState();
}

void DbStateStatus::setDataSource(db::DataSource* source) {
    // Dropping the old connection first keeps a previous source from still updating this label.
    disconnect(link_);
    source_ = source;
    if (source_)
        link_ = connect(source_, &db::DataSource::stateChange, this, &DbStateStatus::showState);
    showState();
}

QString DbStateStatus::stateText(db::DataSetState state) {
    // The users have always read these, misspellings included.
    switch (state) {
    case db::DataSetState::Inactive:
        return QStringLiteral("Inactive");
    case db::DataSetState::Browse:
        return QStringLiteral("Consultation");
    case db::DataSetState::Edit:
        return QStringLiteral("Editition");
    case db::DataSetState::Insert:
        return QStringLiteral("Insertion");
    case db::DataSetState::SetKey:
        return QStringLiteral("Recherche");
    case db::DataSetState::CalcFields:
        return QStringLiteral("Calcul");
    case db::DataSetState::Filter:
        return QStringLiteral("Filtage");
    }
    // Reached only for a value outside the listed states, which shows an empty label.
    return {};
}

void DbStateStatus::showState() {
    const db::DataSet* set = source_ ? source_->dataSet() : nullptr;
    setText(stateText(set ? set->state() : db::DataSetState::Inactive));
}

} // namespace ui
