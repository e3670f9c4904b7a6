#pragma once
// Reading a script file whole, for the query window's open and the batch run's script: the text
// is never changed silently. Writing one whole, so that a failed save never costs the old file. A file that is not valid UTF-8 is read as Latin-1 (ISO 8859-1) and
// the caller says so; a file holding NUL bytes is refused, as it is no text.
#include <string>

struct TScriptFile {
  bool Read = false;
  std::string Text;           // UTF-8
  bool ReadAsLatin1 = false;  // the bytes were not UTF-8 and were taken as Latin-1
  std::string Failure;        // when not read: "no such file", "permission denied", "is a folder" ...
};

TScriptFile ReadScriptFile(const std::string& fileName);

// What to tell the user about a file read as Latin-1.
std::string Latin1Notice(const std::string& fileName);

// `utf8` as Latin-1 bytes; false when it holds a character that Latin-1 has not.
bool Utf8ToLatin1(const std::string& utf8, std::string& latin1);

// Writes `text` to `fileName` through a temporary file in the same folder that replaces the old
// file only once it is complete (a link is followed; the old file's permissions are kept). Returns
// why the file could not be written, or an empty text; on failure the old file is unchanged.
std::string WriteScriptFile(const std::string& fileName, const std::string& text);
