#pragma once

class QWidget;

namespace db {
class DataSet;
}

namespace ui {

// Shows why a store failed, in the error box. When another workstation changed or deleted the
// row since it was read, offers to read it again instead: "Oui" drops what was typed here and
// shows the row as it now stands, "Non" keeps the record in editing. True when it was re-read.
// A store refused without a text (a hook that asked and was told no) shows nothing.
bool showPostError(QWidget* parent, db::DataSet* set);

} // namespace ui
