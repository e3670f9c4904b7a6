#pragma once
// TSqlEditor: the SQL editor every window of the workbench uses, a QScintilla editor with its own
// SQL lexer that follows the program's one highlighting scheme (the about form's parMain).
#include <Qsci/qsciscintilla.h>

#include <QPointer>

class QsciLexerSQL;
class TSqlStyleScheme;

class TSqlEditor : public QsciScintilla {
  Q_OBJECT

 public:
  explicit TSqlEditor(QWidget* parent = nullptr);
  ~TSqlEditor() override;

  // Follows `scheme` from now on (its styles at once, and every later change).
  void BindScheme(TSqlStyleScheme& scheme);
  // Shows the text in `styles` (a copy) until the bound scheme changes again.
  void ShowStyles(const QsciLexerSQL& styles);
  const QsciLexerSQL& Lexer() const { return *lexer_; }
  // Drops the editor's own bindings of `keys`, so that the program's shortcuts on them do what
  // their menus say (the editor would otherwise take the key first).
  void LeaveKeys(const QList<QKeySequence>& keys);

  // The caret's line (from 0) and its position in that line in characters (from 0).
  int CaretLine() const;
  int CaretColumn() const;
  // Asks the editor's own selection: hasSelectedText() and selectedText() follow a flag that can
  // still be set after typing has replaced the selection.
  bool HasSelection() const;
  QString SelectedText() const;
  // The selected text, or the whole text when nothing is selected.
  QString SelectionOrAll() const;

  // Indexes into text() (UTF-16 code units) and the editor's own positions (UTF-8 bytes).
  qsizetype TextIndex(long position) const;
  long Position(qsizetype textIndex) const;
  // The selection in text indexes: its start and length (0 without a selection: the caret).
  qsizetype SelectionIndex() const;
  qsizetype SelectionLength() const;
  // Selects `length` units from `start` (text indexes) and scrolls them into view.
  void SelectText(qsizetype start, qsizetype length);

 private:
  void FollowScheme();

  QsciLexerSQL* lexer_;
  QPointer<TSqlStyleScheme> scheme_;
};
