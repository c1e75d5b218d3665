// lxgreeter: the smallest localised form, and a project of the design package
// that Qt Designer opens with the Glotrix plug-in (greeter.lxproj).
//   lxgreeter            shows the form
//   lxgreeter --record   prints the design-time record built into the program
#include "runtime/uLexivane.h"
#include "runtime/uResourceString.h"
#include "ui_fGreeter.h"

#include <QApplication>

#include <cstdio>
#include <cstring>

// Texts built in code: the resource strings editor in Designer lists them.
LX_RESOURCESTRING(sCloseHint, "Closes the greeter");
LX_RESOURCESTRING(sHelloHint, "The greeter greets you");

int main(int argc, char** argv) {
    if (argc > 1 && std::strcmp(argv[1], "--record") == 0) {
        lx::TXMLAppData data;
        const bool read = lx::XMLAppServer().ReadDataFromResource(data);
        std::printf("exists %d\nforced %d\npack %s\nfolder %s\nunit %s\n",
                    read && data.XMLAppExists ? 1 : 0, data.ForcedUseXMLApp ? 1 : 0,
                    data.CurrentPack.c_str(), data.PackFolder.c_str(), data.UnitFileName.c_str());
        return read ? 0 : 1;
    }
    QApplication app(argc, argv);
    QWidget window;
    Ui::fGreeter ui;
    ui.setupUi(&window);
    ui.btnClose->setToolTip(sCloseHint());
    ui.lblHello->setToolTip(sHelloHint());
    window.show();
    return QApplication::exec();
}
