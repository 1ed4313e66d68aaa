#pragma once

class QWidget;

namespace qvn::gui {

// Moves a window so that it stands in the middle of its screen's work area
// (the screen without task bars), keeping its size.
void CenterOnWorkArea(QWidget* window);

} // namespace qvn::gui
