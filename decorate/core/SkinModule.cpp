/*
 * Finds the shared object holding this code by asking the loader about one of its own functions.
 * It then treats that object as present only under the build's own file name. ProgramFolder reads
 * the running program's path from the /proc/self/exe link.
 */
#include "SkinModule.h"

#include <QFileInfo>

#include <dlfcn.h>

namespace MORVEL_NS {

QString LoadedModulePath()
{
    Dl_info info{};
    // Any function in this module works as the address; a zero result or a missing file name gives
    // an empty path.
    if (dladdr(reinterpret_cast<const void*>(&LoadedModulePath), &info) == 0 || !info.dli_fname)
        return {};
    return QString::fromLocal8Bit(info.dli_fname);
}

QString OwnModulePath()
{
    const QString path = LoadedModulePath();
    if (QFileInfo(path).fileName() != QStringLiteral(MORVEL_MODULE_FILE_NAME))
        return {};
    return path;
}

QString ProgramFolder()
{
    const QString exe = QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget();
    const qsizetype cut = exe.lastIndexOf(QLatin1Char('/'));
    // Without a '/' (including an unreadable link, which gives an empty string) the path is
    // returned unchanged.
    return cut < 0 ? exe : exe.left(cut);
}

}  // namespace MORVEL_NS
