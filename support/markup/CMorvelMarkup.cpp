/*
 * Implements the cursor reader over a pugixml document. Load, LoadBytes and SetDoc check or decode
 * the text strictly and then go through ParseStrictText, which parses, keeps or clears loadError
 * and resets the cursor. The Find, Into and OutOf methods move the parent, current and child
 * nodes, and the getters read current or child, giving an empty string when it is none. The
 * configuration counts parse their file into a document of their own, leaving the reader's
 * document and cursor as they were.
 */
#include "CMorvelMarkup.h"

#include "MorvelProgramFolder.h"
#include "XmlFileText.h"

#include <QFile>

#include <sstream>
#include <utility>

namespace {

QString text(const pugi::char_t* utf8) { return QString::fromUtf8(utf8); }

// Character data and CDATA sections directly inside the element, in document order.
QString directText(const pugi::xml_node& element) {
  QString result;
  // Text inside nested elements is left out: for <a>x<b>y</b>z</a> this gives "xz".
  for (pugi::xml_node node : element.children()) {
    if (node.type() == pugi::node_pcdata || node.type() == pugi::node_cdata) result += text(node.value());
  }
  return result;
}

// The strict reading of a file's bytes, parsed; the reason in `error` when it fails.
bool ParseStrict(pugi::xml_document& document, const std::optional<QByteArray>& utf8, QString& error) {
  if (!utf8) {
    // A failed reading leaves an empty document, so the cursor finds nothing of an earlier one.
    document.reset();
    return false;
  }
  const pugi::xml_parse_result result =
      document.load_buffer(utf8->constData(), utf8->size(), pugi::parse_default, pugi::encoding_utf8);
  if (result) return true;
  // result.offset counts bytes into the UTF-8 text; LineAt turns it into a line number.
  error = QStringLiteral("line %1: %2").arg(LineAt(*utf8, result.offset)).arg(text(result.description()));
  document.reset();
  return false;
}

bool LoadStrict(pugi::xml_document& document, const QString& path, QString& error) {
  return ParseStrict(document, ReadXmlFileText(path, error), error);
}

int countChildren(const QString& path, const char* root, const char* item) {
  pugi::xml_document document;
  QString error;
  // An unreadable or malformed file counts as 0, like an empty list.
  if (!LoadStrict(document, path, error)) return 0;
  int count = 0;
  for (pugi::xml_node node : document.child(root).children(item)) {
    (void)node;
    ++count;
  }
  return count;
}

}  // namespace

bool MCD_CSTR::Matches(const pugi::xml_node& element) const {
  // Text, comment and other non-element nodes never match, so the Find methods skip them even when
  // any name is wanted.
  return element.type() == pugi::node_element && (any || name == text(element.name()));
}

CMorvelMarkup::CMorvelMarkup() : CMorvelMarkup(MorvelProgramFolder()) {}

CMorvelMarkup::CMorvelMarkup(QString programFolder) : programFolder(std::move(programFolder)) {
  ResetPos();
}

bool CMorvelMarkup::Load(const QString& path) { return ParseStrictText(ReadXmlFileText(path, loadError)); }

bool CMorvelMarkup::LoadBytes(const QByteArray& bytes) { return ParseStrictText(DecodeXmlFileText(bytes, loadError)); }

bool CMorvelMarkup::ParseStrictText(const std::optional<QByteArray>& utf8) {
  const bool loaded = ParseStrict(document, utf8, loadError);
  // On failure loadError keeps the reason set by the reading, the entity check or the parse.
  if (loaded) loadError.clear();
  ResetPos();
  return loaded;
}

bool CMorvelMarkup::SetDoc(const QString& xml) {
  std::optional<QByteArray> utf8 = xml.toUtf8();
  // Entities are read as a list's are: a reference the reader would keep as text is refused.
  loadError = FindUndefinedEntity(*utf8);
  // An undefined entity drops the text, so the parse fails and loadError keeps the reason found
  // here.
  if (!loadError.isEmpty()) utf8.reset();
  return ParseStrictText(utf8);
}

void CMorvelMarkup::ResetPos() {
  parent = document;
  current = pugi::xml_node();
  child = pugi::xml_node();
}

pugi::xml_node CMorvelMarkup::NextMatching(pugi::xml_node from, const MCD_CSTR& name) {
  while (from && !name.Matches(from)) from = from.next_sibling();
  return from;
}

bool CMorvelMarkup::FindElem(MCD_CSTR name) {
  // Starts after current, or at parent's first child when there is none; a failed search leaves
  // the cursor unchanged, a found one clears child.
  pugi::xml_node found = NextMatching(current ? current.next_sibling() : parent.first_child(), name);
  if (!found) return false;
  current = found;
  child = pugi::xml_node();
  return true;
}

bool CMorvelMarkup::FindChildElem(MCD_CSTR name) {
  if (!current) return false;
  pugi::xml_node found = NextMatching(child ? child.next_sibling() : current.first_child(), name);
  if (!found) return false;
  child = found;
  return true;
}

bool CMorvelMarkup::IntoElem() {
  if (!current) return false;
  // The child becomes current even when it is none; then the next FindElem starts at the new
  // parent's first child, otherwise after that child.
  parent = current;
  current = child;
  child = pugi::xml_node();
  return true;
}

bool CMorvelMarkup::OutOfElem() {
  // The old current becomes child, so FindChildElem goes on after it one level up.
  if (parent == document) return false;
  child = current;
  current = parent;
  parent = parent.parent();
  return true;
}

QString CMorvelMarkup::GetAttrib(MCD_CSTR name) const {
  if (!current || name.IsAny()) return QString("");
  return text(current.attribute(name.Name().toUtf8().constData()).value());
}

QString CMorvelMarkup::GetData() const { return current ? directText(current) : QString(""); }

QString CMorvelMarkup::GetChildData() const { return child ? directText(child) : QString(""); }

QString CMorvelMarkup::GetElemContent() const {
  if (!current) return QString("");
  std::ostringstream markup;
  // Each child node is printed raw, with no indentation or line breaks added between them.
  for (pugi::xml_node node : current.children()) node.print(markup, "", pugi::format_raw);
  return QString::fromStdString(markup.str());
}

QString CMorvelMarkup::GetTagName() const { return current ? text(current.name()) : QString(""); }

QString CMorvelMarkup::GetDBFileName() const { return programFolder + QStringLiteral("/Morvel Database.xml"); }

QString CMorvelMarkup::GetJobFileName() const { return programFolder + QStringLiteral("/Morvel Joblist.xml"); }

int CMorvelMarkup::GetDatabaseCount() const { return countChildren(GetDBFileName(), "morvel_database", "item"); }

int CMorvelMarkup::GetJobListCount() const { return countChildren(GetJobFileName(), "morvel_joblist", "job_item"); }
