/*
 * Saves and restores selected parts of a widget's geometry in an ini file, under the "Position"
 * section, keyed by the widget's full component name plus ".Left", ".Top", ".Width" or ".Height".
 * Save and load take the same flag set, so a load with the same flags reads back exactly the
 * values a save wrote.
 */
#include "uPositionFunctions.h"

#include "engine/uIni.h"
#include "runtime/ClassRTTI.h"

#include <QWidget>

namespace lx::ide {

namespace {
bool Has(TControlProps props, TControlProp p) {
    // Tests one flag's bit within the set.
    return (props & static_cast<unsigned>(p)) != 0;
}
} // namespace

void SaveControlPosition(const QWidget* control, const std::string& fileName, TControlProps props) {
    if (!control)
        return;
    const std::string key = GetComponentFullName(
        host::THostObject(const_cast<QWidget*>(static_cast<const QWidget*>(control))), nullptr);
    if (Has(props, TControlProp::cpLeft))
        WriteInt("Position", key + ".Left", control->x(), fileName);
    if (Has(props, TControlProp::cpTop))
        WriteInt("Position", key + ".Top", control->y(), fileName);
    if (Has(props, TControlProp::cpWidth))
        WriteInt("Position", key + ".Width", control->width(), fileName);
    if (Has(props, TControlProp::cpHeight))
        WriteInt("Position", key + ".Height", control->height(), fileName);
}

void LoadControlPosition(QWidget* control, const std::string& fileName, TControlProps props) {
    if (!control)
        return;
    const std::string key = GetComponentFullName(
        host::THostObject(const_cast<QWidget*>(static_cast<const QWidget*>(control))), nullptr);
    // Each value missing from the file defaults to the current one, and the rectangle is applied
    // once. For example, geometry 10,20 300x200, flags Left|Width, and a file holding only Left=50
    // give 50,20 300x200, because moveLeft keeps the width.
    QRect r = control->geometry();
    if (Has(props, TControlProp::cpLeft))
        r.moveLeft(ReadInt("Position", key + ".Left", r.x(), fileName));
    if (Has(props, TControlProp::cpTop))
        r.moveTop(ReadInt("Position", key + ".Top", r.y(), fileName));
    if (Has(props, TControlProp::cpWidth))
        r.setWidth(ReadInt("Position", key + ".Width", r.width(), fileName));
    if (Has(props, TControlProp::cpHeight))
        r.setHeight(ReadInt("Position", key + ".Height", r.height(), fileName));
    control->setGeometry(r);
}

} // namespace lx::ide
