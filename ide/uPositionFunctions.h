#pragma once
// Window and control positions kept in an INI file, keyed by the control's
// component path ("fResourcesEditor.lbxResources.Width").

#include <string>

class QWidget;

namespace lx::ide {

enum class TControlProp { cpLeft = 1, cpTop = 2, cpWidth = 4, cpHeight = 8 };
using TControlProps = unsigned;
inline constexpr TControlProps kAllControlProps = 15;

void SaveControlPosition(const QWidget* control, const std::string& fileName, TControlProps props);
void LoadControlPosition(QWidget* control, const std::string& fileName, TControlProps props);

} // namespace lx::ide
