#pragma once
// TExpFmt: one export template in memory and its ".sxt" file. A template is either a text export
// (a SELECT written to a delimited or fixed-width text file) or a transfer (a SELECT whose rows
// are inserted into a table of the same or another data source). The headers hold exactly the
// bytes of the file: little-endian integers, NUL-terminated texts cut to their field's width less
// one byte (never inside a UTF-8 sequence), zeros behind the terminators. Passwords are held in
// their protected form (TemplatePassword.h); GetConnectionInfo gives them back in clear.
//
// Writing goes to a temporary file beside the template that then replaces it, so a failed write
// never damages the old template and a shorter template leaves no old tail behind.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// One column record: the target column that receives a SELECT column, in SELECT order.
struct TTargetField {
  std::string Name;          // empty when none; at most 127 bytes
  std::int16_t Included = 0;  // 1 transferred, 0 ignored
};
using TTargetFieldList = std::vector<TTargetField>;

// What GetConnectionInfo copies out.
struct TExportConnectionInfo {
  std::string SourceUser, SourcePassword, SourceDSN;
  std::string TargetUser, TargetPassword, TargetDSN, TargetTable, TargetOwner;
  std::string SourceSQL, TargetSQL;
};

class TExpFmt {
 public:
  static constexpr std::size_t kTextHeaderSize = 520;
  static constexpr std::size_t kTransferHeaderSize = 652;
  static constexpr std::size_t kColumnRecordSize = 130;
  static constexpr std::size_t kPasswordFieldSize = 64;

  // `kind` '1' is a text export, anything else a transfer.
  TExpFmt(std::string fileName, char kind);

  // Both return false, changing nothing, when a password is too long to be stored protected
  // (MaxProtectedPasswordBytes(kPasswordFieldSize) bytes at most).
  bool SetTextExport(const std::string& user, const std::string& password,
                     const std::string& dataSource, const std::string& outputFile,
                     const std::string& separator, bool fixedLength, bool columnTitles,
                     const std::string& selectText, int nullFlag);
  bool SetTransfer(const std::string& sourceUser, const std::string& sourcePassword,
                   const std::string& sourceDataSource, const std::string& targetUser,
                   const std::string& targetPassword, const std::string& targetDataSource,
                   const std::string& targetTable, const std::string& targetOwner,
                   const std::string& selectText, const std::string& insertText);
  void SetTargetFields(TTargetFieldList list);

  // Source credentials from the header of the template's kind, target ones from the transfer
  // header; passwords in clear.
  TExportConnectionInfo GetConnectionInfo() const;

  const std::string& GetFileName() const { return FileName; }
  char GetKind() const { return Kind; }
  bool IsTextExport() const { return Kind == '1'; }
  std::string GetOutputFile() const;
  std::string GetSeparator() const;
  bool GetFixedLength() const;
  bool GetColumnTitles() const;
  bool GetNullFlag() const;
  const std::string& GetSourceSQL() const { return SourceSQL; }
  const std::string& GetTargetSQL() const { return TargetSQL; }
  std::string GetTargetTable() const;
  std::string GetTargetOwner() const;
  const std::optional<TTargetFieldList>& GetTargetFields() const { return targetFields; }

  // Both set LastError when they fail. False, writing nothing, when a SQL text or the column list
  // is longer than a template holds.
  bool WriteToFile();
  // Only a regular file no larger than the largest valid template is read; LastError says why a
  // file was refused.
  bool ReadFromFile();
  // The file's bytes in and out, for callers that hold them already. A failed read changes
  // nothing but LastError.
  bool ReadFromBytes(const std::string& bytes);
  std::string ToBytes() const;

  std::string FileName;
  char Kind;
  std::array<char, kTextHeaderSize> TextHeader{};
  std::array<char, kTransferHeaderSize> TransferHeader{};
  std::string SourceSQL;
  std::string TargetSQL;
  std::optional<TTargetFieldList> targetFields;
  // Why the last read or write failed, for a message; empty after a success.
  std::string LastError;
};
