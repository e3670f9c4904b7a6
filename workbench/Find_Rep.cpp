/*
 * Runs find and replace in a TSqlEditor from the controls of one modeless window that stays on
 * top. Each action builds a TTextFinder from the check boxes and the find text, shows the finder's
 * error when it is invalid, and searches the editor's text from the current selection. Replace all
 * gets its matches from the finder's plan, optionally confirming each one, and writes them all
 * through one Scintilla target replacement. The editor is held by a QPointer, so actions do
 * nothing once the editor is destroyed, and frmFindRep points at the live window.
 */
#include "Find_Rep.h"

#include "Glob.h"
#include "SearchCombo.h"
#include "SqlEditor.h"
#include "ui_Find_Rep.h"

#include <QLineEdit>

#include <algorithm>

TfrmFindRep* frmFindRep = nullptr;

TfrmFindRep::TfrmFindRep(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowStaysOnTopHint), ui(std::make_unique<Ui::TfrmFindRep>()) {
  ui->setupUi(this);
  setWindowFlag(Qt::WindowContextHelpButtonHint, false);
  connect(ui->btnFind, &QPushButton::clicked, this, &TfrmFindRep::btnFindClick);
  connect(ui->btnReplace, &QPushButton::clicked, this, &TfrmFindRep::ReplaceCurrent);
  connect(ui->btnReplaceAll, &QPushButton::clicked, this, &TfrmFindRep::ReplaceAll);
  connect(ui->btnClose, &QPushButton::clicked, this, &QDialog::hide);
  // Enter in either combo box first passes that combo to RememberSearchText and then acts as the
  // matching button does.
  connect(ui->cmbFind->lineEdit(), &QLineEdit::returnPressed, this, [this] {
    RememberSearchText(*ui->cmbFind);
    btnFindClick();
  });
  connect(ui->cmbReplace->lineEdit(), &QLineEdit::returnPressed, this, [this] {
    RememberSearchText(*ui->cmbReplace);
    ReplaceCurrent();
  });
  frmFindRep = this;
}

TfrmFindRep::~TfrmFindRep() {
  if (frmFindRep == this) frmFindRep = nullptr;
}

void TfrmFindRep::Execute(const std::string&, TSqlEditor* target, bool replace) {
  // Only the editor and the mode are stored; every call shows and raises the window again and
  // selects the find text so it can be typed over.
  editor = target;
  replaceMode = replace;
  // In find mode the replace controls are hidden rather than disabled.
  for (QWidget* part : {static_cast<QWidget*>(ui->lblReplace), static_cast<QWidget*>(ui->cmbReplace),
                        static_cast<QWidget*>(ui->chkPrompt), static_cast<QWidget*>(ui->btnReplace),
                        static_cast<QWidget*>(ui->btnReplaceAll)})
    part->setVisible(replace);
  show();
  raise();
  activateWindow();
  ui->cmbFind->setFocus();
  ui->cmbFind->lineEdit()->selectAll();
}

bool TfrmFindRep::FindNextIn(TSqlEditor* target) {
  editor = target;
  return FindNext();
}

QString TfrmFindRep::FindText() const { return ui->cmbFind->currentText(); }

TTextFinder TfrmFindRep::Finder(bool backward) const {
  TFindOptions options;
  options.CaseSensitive = ui->chkCaseSensitive->isChecked();
  options.WholeWord = ui->chkWholeWord->isChecked();
  options.RegularExpression = ui->chkRegExpression->isChecked();
  options.Backward = backward;
  return TTextFinder(FindText(), options);
}

bool TfrmFindRep::ReadyFinder(TTextFinder& finder) const {
  // The direction comes from the back radio button, whatever direction the finder passed in had.
  finder = Finder(ui->rdbBack->isChecked());
  if (finder.Valid()) return true;
  ShowErrorMsg(finder.Error().toStdString());
  return false;
}

bool TfrmFindRep::FindNext() {
  // ReadyFinder replaces this finder with one built from the window's settings, the direction
  // included.
  TTextFinder finder = Finder(false);
  // With no editor nothing is searched and no error box is shown, because the conditions
  // short-circuit.
  return editor && ReadyFinder(finder) && FindWith(finder);
}

bool TfrmFindRep::FindWith(const TTextFinder& finder) {
  // With a selection, the search starts one character past its start when going forward, or at its
  // last character when going back: a match selected at 10 with length 4 resumes at 11 forward or
  // 13 back.
  const qsizetype start = editor->SelectionIndex(), length = editor->SelectionLength();
  qsizetype from = start;
  // Past the selected match, so the same match is not found again.
  if (length > 0) from = finder.Options().Backward ? start + length - 1 : start + 1;
  // The whole text is searched each time, so match positions are indexes into editor->text().
  const TTextMatch match = finder.FindFrom(editor->text(), from);
  if (!match.Found()) return false;
  editor->SelectText(match.Start, match.Length);
  return true;
}

void TfrmFindRep::ShowNoMore() const {
  ShowInfoMsg("No more occurences of " + FindText().toStdString() + " were found");
}

// Unlike FindNext, a failed search is reported in a box; an invalid pattern shows only the error
// box.
void TfrmFindRep::btnFindClick() {
  TTextFinder finder = Finder(false);
  if (editor && ReadyFinder(finder) && !FindWith(finder)) ShowNoMore();
}

// The selection is checked by searching forward from its start and requiring a match at that start
// with the same length, so a backward setting cannot pick up an earlier match instead.
bool TfrmFindRep::SelectionIsMatch(const TTextFinder& finder) const {
  const qsizetype start = editor->SelectionIndex(), length = editor->SelectionLength();
  if (length == 0) return false;
  TFindOptions forward = finder.Options();
  forward.Backward = false;
  const TTextMatch match = TTextFinder(FindText(), forward).FindFrom(editor->text(), start);
  return match.Start == start && match.Length == length;
}

void TfrmFindRep::ReplaceCurrent() {
  TTextFinder finder = Finder(false);
  if (!editor || !ReadyFinder(finder)) return;
  // Only a selected match is replaced: a selection of other text stays as it is.
  if (SelectionIsMatch(finder)) {
    // The start is read before the edit, because replacing changes the selection.
    const qsizetype start = editor->SelectionIndex();
    editor->replaceSelectedText(ui->cmbReplace->currentText());
    // The search goes on beyond the inserted text, never into it.
    if (finder.Options().Backward) editor->SelectText(start, 0);
  }
  // Whether or not anything was replaced, the next match is then searched for and selected.
  if (!FindWith(finder)) ShowNoMore();
}

void TfrmFindRep::ApplyReplacements(const QString& text, std::vector<TTextMatch> matches,
                                    const QString& by) {
  if (matches.empty()) return;
  // Sorting by start lets the copy below run once from left to right, whatever order the plan
  // listed the matches in.
  std::sort(matches.begin(), matches.end(), [](auto& a, auto& b) { return a.Start < b.Start; });
  // One edit from the first match to the end of the last: one undo step, and one change for the
  // editor however many matches there are.
  const qsizetype first = matches.front().Start, last = matches.back().End();
  QString replaced;
  qsizetype copied = first;
  for (const TTextMatch& match : matches) {
    // The text between matches is copied unchanged; copied always holds the end of the previous
    // match.
    replaced += QStringView(text).mid(copied, match.Start - copied);
    replaced += by;
    copied = match.End();
  }
  const QByteArray bytes = replaced.toUtf8();
  // Scintilla positions are UTF-8 byte offsets while matches count QString units, so both ends are
  // converted: with "é" before a first match at index 1, start is 2.
  const long start = long(QStringView(text).left(first).toUtf8().size());
  const long end = start + long(QStringView(text).mid(first, last - first).toUtf8().size());
  editor->SendScintilla(QsciScintilla::SCI_SETTARGETRANGE, start, end);
  editor->SendScintilla(QsciScintilla::SCI_REPLACETARGET, long(bytes.size()), bytes.constData());
  // The caret ends just behind the replaced span.
  editor->SendScintilla(QsciScintilla::SCI_GOTOPOS, start + long(bytes.size()));
}

void TfrmFindRep::ReplaceAll() {
  TTextFinder finder = Finder(false);
  if (!editor || !ReadyFinder(finder)) return;
  const QString text = editor->text();
  const QString find = FindText(), by = ui->cmbReplace->currentText();
  const bool backward = finder.Options().Backward;
  // Going back, the search starts from the selection's end; going forward, from its start, so the
  // selected text lies within the searched part either way.
  const qsizetype from = backward ? editor->SelectionIndex() + editor->SelectionLength() : editor->SelectionIndex();
  // confirm stays empty when the prompt box is unchecked. The lambda captures locals by reference,
  // which holds because PlanReplaceAll calls it before they go out of scope.
  std::function<bool(const TTextMatch&)> confirm;
  if (ui->chkPrompt->isChecked())
    confirm = [&](const TTextMatch& match) {
      editor->SelectText(match.Start, match.Length);
      return ConfirmYesNo("Would you like to replace this occurence of " + find.toStdString() +
                          " to " + by.toStdString());
    };
  std::vector<TTextMatch> planned = finder.PlanReplaceAll(text, from, confirm);
  ApplyReplacements(text, planned, by);
  // The count is of the planned matches, which are exactly the ones written.
  ShowInfoMsg(std::to_string(planned.size()) + " occurences of " + find.toStdString() +
              " were replaced by " + by.toStdString());
}
