/*
 * Sets up a QScintilla editor for SQL and maps between Scintilla's UTF-8 byte positions and
 * QString indices and character columns, so callers can work in Qt's terms. The styles of a bound
 * TSqlStyleScheme are copied into the editor's own lexer each time the scheme signals a change.
 */
#include "SqlEditor.h"

#include "SqlStyleScheme.h"

#include <Qsci/qscicommandset.h>
#include <Qsci/qscilexersql.h>

namespace {

constexpr int kRightMargin = 80;
constexpr int kTabWidth = 4;
constexpr int kIndentStep = 1;

}  // namespace

TSqlEditor::TSqlEditor(QWidget* parent) : QsciScintilla(parent), lexer_(new QsciLexerSQL(this)) {
  setUtf8(true);
  setLexer(lexer_);
  setAutoIndent(true);
  setIndentationWidth(kIndentStep);
  setTabWidth(kTabWidth);
  setIndentationsUseTabs(true);
  setEdgeMode(QsciScintilla::EdgeLine);
  setEdgeColumn(kRightMargin);
  setMarginLineNumbers(0, true);
  // Wide enough for five-digit line numbers.
  setMarginWidth(0, "00000");
  setSelectionForegroundColor(Qt::blue);
  setSelectionBackgroundColor(Qt::yellow);
  setWrapMode(QsciScintilla::WrapNone);
}

TSqlEditor::~TSqlEditor() = default;

void TSqlEditor::LeaveKeys(const QList<QKeySequence>& keys) {
  for (QsciCommand* command : standardCommands()->commands()) {
    // Setting zero unbinds the key or alternate key, leaving that sequence free for shortcuts
    // outside the editor.
    if (command->key() && keys.contains(QKeySequence(command->key()))) command->setKey(0);
    if (command->alternateKey() && keys.contains(QKeySequence(command->alternateKey())))
      command->setAlternateKey(0);
  }
}

void TSqlEditor::BindScheme(TSqlStyleScheme& scheme) {
  // Only one scheme drives the editor, so the old scheme's connections to it are dropped first.
  if (scheme_) disconnect(scheme_, nullptr, this, nullptr);
  scheme_ = &scheme;
  connect(&scheme, &TSqlStyleScheme::Changed, this, &TSqlEditor::FollowScheme);
  // Applies the scheme now, not only at its next change.
  FollowScheme();
}

void TSqlEditor::FollowScheme() {
  if (scheme_) ShowStyles(scheme_->Styles());
}

void TSqlEditor::ShowStyles(const QsciLexerSQL& styles) {
  TSqlStyleScheme::CopyStyles(styles, *lexer_);
  // The lexer's options are properties of the lexing run: restyle the whole text.
  recolor();
}

int TSqlEditor::CaretLine() const {
  int line = 0, index = 0;
  getCursorPosition(&line, &index);
  return line;
}

int TSqlEditor::CaretColumn() const {
  const long caret = SendScintilla(SCI_GETCURRENTPOS);
  // Scintilla positions are bytes; counting characters from the line start gives the column, so an
  // "é" before the caret counts as one, not two.
  const long lineStart = SendScintilla(SCI_POSITIONFROMLINE, SendScintilla(SCI_LINEFROMPOSITION, caret));
  return int(SendScintilla(SCI_COUNTCHARACTERS, lineStart, caret));
}

bool TSqlEditor::HasSelection() const { return SendScintilla(SCI_GETSELECTIONEMPTY) == 0; }

QString TSqlEditor::SelectedText() const { return text().mid(SelectionIndex(), SelectionLength()); }

QString TSqlEditor::SelectionOrAll() const { return HasSelection() ? SelectedText() : text(); }

qsizetype TSqlEditor::TextIndex(long position) const {
  // Counts UTF-16 code units from the start up to the byte position, which gives the index into
  // text().
  return qsizetype(SendScintilla(SCI_COUNTCODEUNITS, 0L, position));
}

long TSqlEditor::Position(qsizetype textIndex) const {
  // The inverse: the byte position that lies textIndex code units from the start.
  return SendScintilla(SCI_POSITIONRELATIVECODEUNITS, 0L, long(textIndex));
}

qsizetype TSqlEditor::SelectionIndex() const { return TextIndex(SendScintilla(SCI_GETSELECTIONSTART)); }

qsizetype TSqlEditor::SelectionLength() const {
  return TextIndex(SendScintilla(SCI_GETSELECTIONEND)) - SelectionIndex();
}

void TSqlEditor::SelectText(qsizetype start, qsizetype length) {
  SendScintilla(SCI_SETSEL, Position(start), Position(start + length));
  // Scrolls so that the caret of the new selection is visible.
  SendScintilla(SCI_SCROLLCARET);
}
