#pragma once
// TfrmFindRep: the program's one find-and-replace window for the SQL editors. It searches the
// editor of its last Execute (forwards or back, plain or regular expression, letter case, whole
// words), replaces the selected match, or replaces all matches in the search direction as one
// undo step, counting what it replaced.
#include "TextFind.h"

#include <QDialog>
#include <QPointer>

#include <memory>
#include <string>

namespace Ui {
class TfrmFindRep;
}
class TSqlEditor;

class TfrmFindRep : public QDialog {
  Q_OBJECT

 public:
  explicit TfrmFindRep(QWidget* parent = nullptr);
  ~TfrmFindRep() override;

  // Shows the window (modeless) for `editor`; the replace controls only in replace mode.
  void Execute(const std::string& text, TSqlEditor* editor, bool replaceMode);
  // Find-next on `editor` with the window's settings; false when nothing more is found.
  bool FindNextIn(TSqlEditor* editor);
  QString FindText() const;

  Ui::TfrmFindRep* Form() const { return ui.get(); }

 public slots:
  bool FindNext();
  void btnFindClick();
  void ReplaceCurrent();
  void ReplaceAll();

 private:
  TTextFinder Finder(bool backward) const;
  // The finder of the window's settings; false (after the error box) when there is nothing valid to find.
  bool ReadyFinder(TTextFinder& finder) const;
  bool SelectionIsMatch(const TTextFinder& finder) const;
  // Selects the next match after the selection; false when none follows.
  bool FindWith(const TTextFinder& finder);
  void ShowNoMore() const;
  // Replaces `matches` of `text` (the editor's text) by `by` as one edit.
  void ApplyReplacements(const QString& text, std::vector<TTextMatch> matches, const QString& by);

  std::unique_ptr<Ui::TfrmFindRep> ui;
  QPointer<TSqlEditor> editor;
  bool replaceMode = false;
};

// The program's find-and-replace window (made at start-up); null while none exists.
extern TfrmFindRep* frmFindRep;
