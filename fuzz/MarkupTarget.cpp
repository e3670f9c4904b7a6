// The cursor XML reader: a document parsed from bytes, then every element visited with the
// cursor moves the broker uses.
#include "CMorvelMarkup.h"

#include <cstddef>
#include <cstdint>

namespace {

constexpr int kMaxDepth = 200;

void ReadLevel(CMorvelMarkup& markup, int depth) {
  while (markup.FindElem()) {
    markup.GetTagName();
    markup.GetData();
    markup.GetAttrib("name");
    markup.GetElemContent();
    if (depth < kMaxDepth && markup.IntoElem()) {
      ReadLevel(markup, depth + 1);
      markup.OutOfElem();
    }
  }
}

// FindChildElem walks a level's children from the parent without entering them.
void ReadChildren(CMorvelMarkup& markup) {
  while (markup.FindElem()) {
    while (markup.FindChildElem()) markup.GetChildData();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  CMorvelMarkup markup(QStringLiteral("/nonexistent"));
  if (markup.LoadBytes(bytes)) {
    ReadLevel(markup, 0);
    markup.ResetPos();
    ReadChildren(markup);
  } else {
    markup.GetLoadError();
  }
  if (markup.SetDoc(QString::fromUtf8(bytes))) ReadLevel(markup, 0);
  return 0;
}
