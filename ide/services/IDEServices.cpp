/*
 * Keeps the installed host in one file-level pointer, which BorlandIDEServices reads and
 * SetIDEServices replaces. GetActiveProject walks from host to module services to project and
 * returns null at the first missing link.
 */
#include "IDEServices.h"

namespace lx::ide {

namespace {
IBorlandIDEServices* gServices = nullptr;
}

IBorlandIDEServices* BorlandIDEServices() {
    return gServices;
}

void SetIDEServices(IBorlandIDEServices* services) {
    gServices = services;
}

IOTAProject* GetActiveProject() {
    IBorlandIDEServices* ide = BorlandIDEServices();
    IOTAModuleServices* modules = ide ? ide->ModuleServices() : nullptr;
    return modules ? modules->GetActiveProject() : nullptr;
}

} // namespace lx::ide
