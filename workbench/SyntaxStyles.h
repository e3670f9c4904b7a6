#pragma once
// TfrmSyntaxStyles: the style dialog of the SQL highlighting scheme: an options page (the SQL
// lexer's folding and lexing options) and a highlighting page (colours, font and line-end fill of
// each style, with a sample). It edits a copy; OK hands the copy to the scheme.
#include <QColor>
#include <QDialog>
#include <QFont>

#include <functional>
#include <memory>

namespace Ui {
class TfrmSyntaxStyles;
}
class QsciLexerSQL;
class TSqlEditor;
class TSqlStyleScheme;

class TfrmSyntaxStyles : public QDialog {
  Q_OBJECT

 public:
  explicit TfrmSyntaxStyles(QWidget* parent = nullptr);
  ~TfrmSyntaxStyles() override;

  // Shows the dialog for `scheme`; on OK the scheme takes the edited styles (its editors follow at
  // once) and they are stored under the settings key. True on OK.
  bool Execute(TSqlStyleScheme& scheme);

  // The pickers the colour and font buttons use; tests put scripted ones in.
  std::function<QColor(const QColor& current)> PickColor;
  std::function<QFont(const QFont& current, bool& chosen)> PickFont;

  Ui::TfrmSyntaxStyles* Form() const { return ui.get(); }
  const QsciLexerSQL& Edited() const { return *edited_; }

 private slots:
  void lstStylesClick();
  void btnForegroundClick();
  void btnBackgroundClick();
  void btnFontClick();
  void chkEolFillClick();
  void btnBuiltInClick();
  void OptionClick();

 private:
  void ShowEdited();
  int SelectedStyle() const;

  std::unique_ptr<Ui::TfrmSyntaxStyles> ui;
  std::unique_ptr<QsciLexerSQL> edited_;
  TSqlEditor* txtSample = nullptr;
};

// The "Syntax Highlighting..." command: the style dialog for `scheme`, owned by `owner`.
bool EditSqlStyles(QWidget* owner, TSqlStyleScheme& scheme);
