#pragma once
// TTextResultColumns: the columns of a result written as lines of text, the one layout of the
// query window's text mode and the batch output. Each column is fitted to its text width; a
// binary column is read as bytes and shown as its hexadecimal literal (X'00FF'), whatever a
// driver's own text of bytes is (raw bytes, NUL bytes ending the value), except where the driver
// gives that literal as its text already (GivesBytesAsLiterals).
#include "TodbcExecute.h"

#include <sql.h>

#include <string>
#include <vector>

class TBlockFetch;

class TTextResultColumns {
 public:
  // `columns` as described on `statement`, whose DBMS is `dbmsName`.
  TTextResultColumns(std::vector<TResultColumn> columns, SQLHSTMT statement, const std::string& dbmsName);

  const std::vector<TResultColumn>& Columns() const { return columns_; }
  // Each column's buffer for one value: as many bytes as its width shows.
  const std::vector<SQLLEN>& ValueBytes() const { return valueBytes_; }
  // The heading line and the rule line.
  void AppendHeadings(std::string& heading, std::string& rule) const;
  // Tells `block` which columns to read as bytes; call before its Bind.
  void ReadBytesOf(TBlockFetch& block) const;
  // Appends `row` of `block` as a result line (AppendColumnText).
  void AppendRow(std::string& line, const TBlockFetch& block, SQLULEN row, bool alignNumbers);

 private:
  std::vector<TResultColumn> columns_;
  std::vector<SQLLEN> valueBytes_;
  std::vector<bool> bytes_;
  std::string literal_;
};
