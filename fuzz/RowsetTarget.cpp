// Saved recordsets: a file's bytes read as a rowset, each value turned to text as the grid shows it.
#include "AdoXmlPersist.h"

#include "AdoError.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  try {
    ado::ResultSet result = ado::ParseRowsetXml(
        QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)), QStringLiteral("fuzz.xml"));
    for (size_t row = 0; row < result.rows->RowCount(); ++row) {
      for (const ado::Variant& value : result.rows->Values(row)) value.ToPlainText();
    }
  } catch (const ado::ComError&) {
  }
  return 0;
}
