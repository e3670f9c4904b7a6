#include "BrokerTestFolder.h"

#include "OdbcTestEnv.h"
#include "PasswordCipherText.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

void PrintTo(const LogLine& line, std::ostream* out) { *out << "{" << line.level << ", \"" << line.text.toStdString() << "\"}"; }

BrokerTestFolder::BrokerTestFolder() : path(QString::fromStdString(testenv::newTempPath(""))) { QDir().mkpath(path); }

void BrokerTestFolder::Write(const QString& relativePath, const QByteArray& bytes) {
  QString target = path + "/" + relativePath;
  QDir().mkpath(QFileInfo(target).path());
  QFile file(target);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << target.toStdString();
  file.write(bytes);
}

void BrokerTestFolder::CopyFixture(const QString& name, const std::map<QString, QString>& fill) {
  QDir source(QStringLiteral(BROKER_FIXTURES) + "/" + name);
  ASSERT_TRUE(source.exists()) << source.path().toStdString();
  QDirIterator files(source.path(), QDir::Files, QDirIterator::Subdirectories);
  while (files.hasNext()) {
    QString file = files.next();
    QFile in(file);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    QByteArray bytes = in.readAll();
    if (file.endsWith(".xml") && !file.contains("/queries/")) {
      QString text = QString::fromUtf8(bytes);
      for (const auto& [key, value] : fill) text.replace(key, value);
      bytes = text.toUtf8();
    }
    Write(source.relativeFilePath(file), bytes);
  }
}

std::unique_ptr<CJobData> BrokerTestFolder::NewJobData() {
  return std::make_unique<CJobData>([this](int level, const QString& text) { log.push_back({level, text}); }, path);
}

std::vector<LogLine> BrokerTestFolder::LogAtLevel(int level) const {
  std::vector<LogLine> lines;
  for (const LogLine& line : log) {
    if (line.level == level) lines.push_back(line);
  }
  return lines;
}

bool BrokerTestFolder::LogContains(const QString& part) const {
  for (const LogLine& line : log) {
    if (line.text.contains(part)) return true;
  }
  return false;
}

QString EncryptedPassword(const QString& password) { return WritePasswordCipherText(CAES(), password); }
