#pragma once
// TTextResultColumns: the columns of a result written as lines of text, the one layout of the
// query window's text mode and the batch output. Each column is fitted to its text width; a
// binary column is read as bytes and shown as its hexadecimal literal (X'00FF'), whatever a
// driver's own text of bytes is (raw bytes, NUL bytes ending the value), except where the driver
// gives that literal as its text already (GivesBytesAsLiterals). A value whose driver's text is
// not the value is not shown, nor a SQLite text holding a NUL (TNulTextMark): the row's line
// names it instead.
#include "ExactValueText.h"
#include "NulTextMark.h"
#include "TodbcExecute.h"

#include <sql.h>

#include <string>
#include <vector>

class TBlockFetch;

class TTextResultColumns {
 public:
  // `columns` as described on `statement`, whose DBMS is `dbmsName`: the result's but `mark`'s.
  TTextResultColumns(std::vector<TResultColumn> columns, SQLHSTMT statement, const std::string& dbmsName,
                     const TNulTextMark& mark);

  const std::vector<TResultColumn>& Columns() const { return columns_; }
  // Each column's buffer for one value: as many bytes as its width shows; the mark's last.
  const std::vector<SQLLEN>& ValueBytes() const { return valueBytes_; }
  // Why the columns cannot be written (TExactValueText::Refusal of the first that cannot, or
  // TNulTextMark::Refusal), or empty.
  std::string Refusal() const;
  // The heading line and the rule line.
  void AppendHeadings(std::string& heading, std::string& rule) const;
  // Tells `block` which columns to read as bytes; call before its Bind.
  void ReadBytesOf(TBlockFetch& block) const;
  // Appends `row` of `block` (row `number` of the result) as a result line (AppendColumnText);
  // false where the driver's text of a value is not the value (TExactValueText) or a text holds a
  // NUL (TNulTextMark), the line then
  // saying so (NotTheValueText) in place of the row.
  bool AppendRow(std::string& line, const TBlockFetch& block, SQLULEN row, bool alignNumbers, long number);
  // The line of the last row AppendRow refused.
  const std::string& Problem() const { return problem_; }

 private:
  std::vector<std::string> Names() const;

  std::vector<TResultColumn> columns_;
  std::vector<TExactValueText> rules_;
  TNulTextMark mark_;
  std::string exact_;
  std::string problem_;
  std::vector<SQLLEN> valueBytes_;
  std::vector<bool> bytes_;
  std::string literal_;
};
