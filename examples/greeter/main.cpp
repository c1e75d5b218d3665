// lxgreeter: the smallest localised form, and a project of the design package
// that Qt Designer opens with the Glotrix plug-in (greeter.lxproj).
#include "runtime/uLexivane.h"
#include "ui_fGreeter.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QWidget window;
    Ui::fGreeter ui;
    ui.setupUi(&window);
    window.show();
    return QApplication::exec();
}
