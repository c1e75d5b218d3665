// GlotrixEd: the program is the editor's library; see RunEditor.
#include "uStartUp.h"

int main(int argc, char** argv) {
    return lx::editor::RunEditor(argc, argv);
}
