#pragma once

class QApplication;
class QWidget;

namespace ui {

// Screen readers, and the end-to-end harness that works the program through the same
// interface, name a control by its accessible name. Picture buttons carry their meaning
// only in their hint, and a field without a label has no name at all: these take their
// hint (or, for a field, its placeholder) as their name, and follow the hint when it
// changes. The text field of an editable list takes the list's label. A name set
// explicitly is never touched.
void nameControlsFromHints(QApplication* application);

// The same for one widget, now: what the application-wide filter does when it is polished.
void nameFromHint(QWidget* widget);

} // namespace ui
