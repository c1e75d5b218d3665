#pragma once
// A file's small icon as the desktop shows it.

#include <string>

class QPainter;
class QRect;

namespace lx::ide {

/// Draws the desktop's small icon of the file at the rectangle's top-left corner.
void DrawFileShellBitmap(const std::string& fileName, QPainter& painter, const QRect& rect);

} // namespace lx::ide
