#pragma once
// The component editors in Qt Designer: the verbs of every widget's context
// menu and its double-click action, as a task-menu extension.

class QDesignerFormEditorInterface;

namespace lx::ide::designer {

/// Registers the task-menu extension with Designer's extension manager.
void RegisterComponentEditors(QDesignerFormEditorInterface* core);

} // namespace lx::ide::designer
