// The broker's job list read from a document against a fixed database list, with the query and
// filter files it names read from a small program folder, then every step bound.
#include "CJobData.h"

#include <QFile>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>

namespace {

const char* const kDatabaseList =
    "<morvel_database>"
    "<item database_name='src'><connection_string>DSN=a;UID=u</connection_string><password/></item>"
    "<item database_name='dst'><connection_string>DSN=b;PWD={p;w}</connection_string><password/></item>"
    "</morvel_database>";

void WriteFile(const QString& path, const char* text) {
  QFile file(path);
  if (file.open(QIODevice::WriteOnly | QIODevice::Truncate)) file.write(text);
}

// The files the seed job lists name.
const QString& ProgramFolder() {
  static QTemporaryDir folder;
  static bool written = false;
  if (!written) {
    WriteFile(folder.filePath("source.sql"), "SELECT #A#, #B# FROM t <!-- note -->\n");
    WriteFile(folder.filePath("dest.sql"), "INSERT INTO u VALUES ('#A#', #B#)\r\n");
    WriteFile(folder.filePath("filter.txt"), "#A#=Base64Encode(x)LEFT(1,ab);\n#B#={Base64Decode(y)RIGHT(0,2)}\n");
    WriteFile(folder.filePath("bad-filter.txt"), "#A#Base64Encode\n");
    written = true;
  }
  static const QString path = folder.path();
  return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  CJobData jobData(BrokerLogSink(), ProgramFolder());
  if (!jobData.Reader().SetDoc(QString::fromLatin1(kDatabaseList)) || !jobData.ReadDatabaseList()) std::abort();
  if (!jobData.Reader().LoadBytes(QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size))))
    return 0;
  if (jobData.ReadJobList()) jobData.InsertDatabaseInfo();
  return 0;
}
