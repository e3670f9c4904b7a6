#include "MorvelProgramFolder.h"

#include <QDir>
#include <QFileInfo>

QString MorvelProgramFolder() {
  QString overridden = qEnvironmentVariable(kProgramFolderVariable);
  if (!overridden.isEmpty()) return QDir::cleanPath(QDir(overridden).absolutePath());
  // /proc/self/exe rather than argv[0]: it holds whatever the current directory or PATH was.
  return QFileInfo(QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath()).absolutePath();
}
