#pragma once
// TSqlStyleScheme: the one SQL highlighting scheme of the program (the about form's parMain).
// It holds the colours, fonts and line-end fills of every SQL style and the lexer's options;
// every SQL editor's own lexer follows it and takes a change at once. The scheme starts from the
// built-in one compiled into the program; the user's styles live under the settings key.
#include <QObject>

#include <memory>

class QSettings;
class QsciLexerSQL;

class TSqlStyleScheme final : public QObject {
  Q_OBJECT

 public:
  // Starts with the built-in scheme.
  explicit TSqlStyleScheme(QObject* parent = nullptr);
  ~TSqlStyleScheme() override;

  // Back to the built-in scheme (followers are told).
  void LoadBuiltIn();
  // The styles stored under the settings key, when any were stored; the rest stays as it is.
  void StylesFromRegistry();
  // Stores every style and option under the settings key.
  void StylesToRegistry() const;

  // The styles as a lexer holds them; the style dialog edits a copy and hands it back.
  const QsciLexerSQL& Styles() const { return *styles_; }
  void TakeStyles(const QsciLexerSQL& edited);

  // Every style number the SQL lexer describes.
  static std::vector<int> StyleNumbers(const QsciLexerSQL& lexer);
  // Copies styles and options from one lexer to another.
  static void CopyStyles(const QsciLexerSQL& from, QsciLexerSQL& to);

 signals:
  void Changed();

 private:
  void Read(QSettings& settings);

  std::unique_ptr<QsciLexerSQL> styles_;
};
