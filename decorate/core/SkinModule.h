#pragma once
// Finds the library's own module by its file name, as the skin stores do before they load
// anything: under another file name the module counts as absent and every slot stays empty.
#include "MorvelTypes.h"

#include <QString>

namespace MORVEL_NS {

// Full path of the shared object holding this code, as the loader reports it.
QString LoadedModulePath();

// LoadedModulePath() when its file name is the library's own (MORVEL_MODULE_FILE_NAME), else empty.
QString OwnModulePath();

// Folder of the running program, without a trailing separator.
QString ProgramFolder();

}  // namespace MORVEL_NS
