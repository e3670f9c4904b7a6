#pragma once
// Cursor-style XML reader. The cursor has a parent, a current element and a current child, each an
// element or none; the Find operations move forward among siblings only, so callers look for the
// elements of one level in document order.
//
// It also knows the broker's two configuration files, "Morvel Database.xml" and
// "Morvel Joblist.xml" in the program folder, and how many "item" and "job_item" elements they hold.
#include <QByteArray>
#include <QString>

#include <optional>

#include <pugixml.hpp>

// An element name to look for; the default (or a null pointer) matches any element.
class MCD_CSTR {
 public:
  MCD_CSTR() = default;
  MCD_CSTR(const char* name) : any(name == nullptr), name(QString::fromUtf8(name)) {}
  MCD_CSTR(const QString& name) : any(false), name(name) {}

  bool Matches(const pugi::xml_node& element) const;
  bool IsAny() const { return any; }
  const QString& Name() const { return name; }

 private:
  bool any = true;
  QString name;
};

class CMorvelMarkup {
 public:
  // Configuration files are looked for in MorvelProgramFolder().
  CMorvelMarkup();
  explicit CMorvelMarkup(QString programFolder);

  // Parses the file in the encoding it declares (UTF-8, UTF-16, ISO-8859-1, windows-1252); false
  // when it cannot be read, is in another encoding, holds bytes invalid in its encoding or an
  // undefined entity, or is not well-formed XML, with "line N: reason" in GetLoadError().
  bool Load(const QString& path);
  // A document already in a text (an agent's reply), its entities read as Load reads them.
  bool SetDoc(const QString& text);
  // A file's bytes already in memory, read as Load reads the file.
  bool LoadBytes(const QByteArray& bytes);
  // What the last Load, LoadBytes or SetDoc found wrong; empty after a success.
  QString GetLoadError() const { return loadError; }

  void ResetPos();
  bool FindElem(MCD_CSTR name = MCD_CSTR());
  bool FindChildElem(MCD_CSTR name = MCD_CSTR());
  bool IntoElem();
  bool OutOfElem();

  // Attribute of the current element; empty (never null) when it or the element is absent.
  QString GetAttrib(MCD_CSTR name) const;
  QString GetAttribute(MCD_CSTR name) const { return GetAttrib(name); }
  // Text content (character data and CDATA sections) of the current element or child.
  QString GetData() const;
  QString GetChildData() const;
  // The markup between the current element's start and end tags, as the parser understood it.
  QString GetElemContent() const;
  QString GetTagName() const;

  QString GetDBFileName() const;
  QString GetJobFileName() const;
  // Number of "item" children of "morvel_database" and of "job_item" children of
  // "morvel_joblist"; 0 when the file is missing or malformed.
  int GetDatabaseCount() const;
  int GetJobListCount() const;

 private:
  // Parses a strictly read file text (none when the reading failed, its reason in loadError).
  bool ParseStrictText(const std::optional<QByteArray>& utf8);
  static pugi::xml_node NextMatching(pugi::xml_node from, const MCD_CSTR& name);

  QString programFolder;
  pugi::xml_document document;
  pugi::xml_node parent;
  pugi::xml_node current;
  pugi::xml_node child;
  QString loadError;
};
