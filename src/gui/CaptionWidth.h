#pragma once

class QMessageBox;
class QString;

namespace qvn::gui {

// The width a window needs for its caption to show whole in its title bar:
// the caption in the title font, with room for the window icon and the title
// bar's buttons.
int captionWidth(const QString& caption);

// Makes a message box at least as wide as its caption needs (it sizes itself
// to its text and buttons only).
void fitCaption(QMessageBox& box);

} // namespace qvn::gui
