#pragma once
// THTMLFmt: one HTML template in memory and its ".het" file: the 5,352-byte settings record
// exactly as the file holds it (NUL-terminated texts cut to their field's width less one byte,
// never inside a UTF-8 sequence; little-endian integers), then the SELECT text. The password is
// held in the protected form of the export templates (TemplatePassword.h).
//
// Writing replaces the file whole through a temporary file beside it, so a failed write leaves
// the old template intact. A file that is short or damaged is refused without changing the
// template in memory; LastError then says why.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

class THTMLFmt {
 public:
  static constexpr std::size_t kRecordSize = 5352;
  static constexpr std::size_t kPasswordFieldSize = 64;

  // The text fields of the record, in file order (the password has its own accessors).
  enum class Field {
    HeaderFile, FooterFile, HeadingCell, EvenRow, OddRow, EvenColumn, OddColumn, TargetFolder,
    FirstImage, PreviousImage, NextImage, LastImage, Prefix, User, DataSource
  };

  THTMLFmt();

  void setFileName(const std::string& fileName) { FileName = fileName; }
  const std::string& GetFileName() const { return FileName; }

  std::string Get(Field field) const;
  // Cut to fit the field.
  void Set(Field field, const std::string& value);
  // The password in clear.
  std::string GetPassword() const;
  // False, nothing changed, when the protected form does not fit the field.
  bool SetPassword(const std::string& password);
  std::int32_t GetRowsPerPage() const;
  void SetRowsPerPage(std::int32_t rows);

  bool readFromFile();
  bool writeToFile();
  // The file's bytes; the one parser behind readFromFile. False, with LastError, when damaged.
  bool ReadFromBytes(std::string_view bytes);
  std::string ToBytes() const;

  std::array<char, kRecordSize> Record{};
  std::string FileName;
  std::string SelectText;
  std::string LastError;
};
