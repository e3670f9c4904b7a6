/*
 * Edits a private QsciLexerSQL, filled from the scheme's styles in Execute and handed back to the
 * scheme only when the dialog is accepted. Each slot writes one change into that lexer and then
 * calls ShowEdited, which reloads the option boxes, the selected style's line-end fill and font
 * tooltip, and repaints the sample from the lexer, so the controls follow the lexer after every
 * edit. The colour and font buttons go through the PickColor and PickFont members, which the
 * constructor sets to the standard Qt dialogs.
 */
#include "SyntaxStyles.h"

#include "SqlEditor.h"
#include "SqlStyleScheme.h"
#include "ui_SyntaxStyles.h"

#include <QColorDialog>
#include <QFontDialog>
#include <QVBoxLayout>
#include <Qsci/qscilexersql.h>

namespace {

// The sample mixes a block comment, keywords, a string, a line comment, identifiers and numbers,
// so several styles appear in the preview at once.
constexpr const char* kSample =
    "/* Orders of one customer */\n"
    "select o.id, o.total, 'open' as state -- the open ones\n"
    "from orders o\n"
    "where o.customer = 42 and o.total > 10.5;\n";

}  // namespace

TfrmSyntaxStyles::TfrmSyntaxStyles(QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::TfrmSyntaxStyles>()), edited_(std::make_unique<QsciLexerSQL>()) {
  ui->setupUi(this);
  setWindowFlag(Qt::WindowContextHelpButtonHint, false);
  // A cancelled colour dialog gives an invalid colour, which the colour slots test for; the font
  // picker reports a cancel through `chosen` instead.
  PickColor = [this](const QColor& current) { return QColorDialog::getColor(current, this); };
  PickFont = [this](const QFont& current, bool& chosen) {
    return QFontDialog::getFont(&chosen, current, this);
  };

  auto* sampleLayout = new QVBoxLayout(ui->pnlSample);
  sampleLayout->setContentsMargins(0, 0, 0, 0);
  txtSample = new TSqlEditor(ui->pnlSample);
  txtSample->setReadOnly(false);
  txtSample->setText(kSample);
  sampleLayout->addWidget(txtSample);

  // Each item keeps its style number in Qt::UserRole, so SelectedStyle reads the number back
  // without depending on the item's row.
  for (int style : TSqlStyleScheme::StyleNumbers(*edited_)) {
    auto* item = new QListWidgetItem(edited_->description(style), ui->lstStyles);
    item->setData(Qt::UserRole, style);
  }
  // The signals are connected only below, so this selection reaches no slot; the per-style
  // controls are first filled when Execute calls ShowEdited.
  ui->lstStyles->setCurrentRow(0);

  connect(ui->btnOk, &QPushButton::clicked, this, &QDialog::accept);
  connect(ui->btnCancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(ui->btnBuiltIn, &QPushButton::clicked, this, &TfrmSyntaxStyles::btnBuiltInClick);
  connect(ui->lstStyles, &QListWidget::currentRowChanged, this, &TfrmSyntaxStyles::lstStylesClick);
  connect(ui->btnForeground, &QPushButton::clicked, this, &TfrmSyntaxStyles::btnForegroundClick);
  connect(ui->btnBackground, &QPushButton::clicked, this, &TfrmSyntaxStyles::btnBackgroundClick);
  connect(ui->btnFont, &QPushButton::clicked, this, &TfrmSyntaxStyles::btnFontClick);
  connect(ui->chkEolFill, &QCheckBox::clicked, this, &TfrmSyntaxStyles::chkEolFillClick);
  // All eight option boxes share one slot, which rewrites every lexer option from the boxes
  // together.
  for (QCheckBox* option : {ui->chkFoldComments, ui->chkFoldCompact, ui->chkBackslashEscapes,
                            ui->chkDottedWords, ui->chkFoldAtElse, ui->chkFoldOnlyBegin,
                            ui->chkHashComments, ui->chkQuotedIdentifiers})
    connect(option, &QCheckBox::clicked, this, &TfrmSyntaxStyles::OptionClick);
}

TfrmSyntaxStyles::~TfrmSyntaxStyles() = default;

bool TfrmSyntaxStyles::Execute(TSqlStyleScheme& scheme) {
  // The scheme's styles are copied into the edited lexer before the dialog shows, so a Cancel
  // leaves the scheme as it was.
  TSqlStyleScheme::CopyStyles(scheme.Styles(), *edited_);
  ShowEdited();
  if (exec() != QDialog::Accepted) return false;
  // The scheme first takes the edited styles and only then writes them to the settings, so what is
  // stored is what the scheme now holds.
  scheme.TakeStyles(*edited_);
  scheme.StylesToRegistry();
  return true;
}

int TfrmSyntaxStyles::SelectedStyle() const {
  QListWidgetItem* item = ui->lstStyles->currentItem();
  // With no current item, style 0 is edited.
  return item ? item->data(Qt::UserRole).toInt() : 0;
}

void TfrmSyntaxStyles::ShowEdited() {
  ui->chkFoldComments->setChecked(edited_->foldComments());
  ui->chkFoldCompact->setChecked(edited_->foldCompact());
  ui->chkBackslashEscapes->setChecked(edited_->backslashEscapes());
  ui->chkDottedWords->setChecked(edited_->dottedWords());
  ui->chkFoldAtElse->setChecked(edited_->foldAtElse());
  ui->chkFoldOnlyBegin->setChecked(edited_->foldOnlyBegin());
  ui->chkHashComments->setChecked(edited_->hashComments());
  ui->chkQuotedIdentifiers->setChecked(edited_->quotedIdentifiers());
  // Refreshes the controls that depend on the selected style, after the options above.
  lstStylesClick();
  txtSample->ShowStyles(*edited_);
}

void TfrmSyntaxStyles::lstStylesClick() {
  const int style = SelectedStyle();
  ui->chkEolFill->setChecked(edited_->eolFill(style));
  const QFont font = edited_->font(style);
  ui->btnFont->setToolTip(font.family() + ", " + QString::number(font.pointSize()));
}

void TfrmSyntaxStyles::btnForegroundClick() {
  const int style = SelectedStyle();
  const QColor chosen = PickColor(edited_->color(style));
  // An invalid colour means the picker was cancelled; the style keeps its colour and nothing is
  // redrawn.
  if (!chosen.isValid()) return;
  edited_->setColor(chosen, style);
  ShowEdited();
}

void TfrmSyntaxStyles::btnBackgroundClick() {
  const int style = SelectedStyle();
  const QColor chosen = PickColor(edited_->paper(style));
  if (!chosen.isValid()) return;
  edited_->setPaper(chosen, style);
  ShowEdited();
}

void TfrmSyntaxStyles::btnFontClick() {
  const int style = SelectedStyle();
  bool chosen = false;
  const QFont font = PickFont(edited_->font(style), chosen);
  // `chosen` stays false when the font dialog is cancelled, and then the returned font is ignored.
  if (!chosen) return;
  edited_->setFont(font, style);
  ShowEdited();
}

void TfrmSyntaxStyles::chkEolFillClick() {
  // The box already shows its new state when `clicked` arrives, so its value is the one to store.
  edited_->setEolFill(ui->chkEolFill->isChecked(), SelectedStyle());
  ShowEdited();
}

void TfrmSyntaxStyles::btnBuiltInClick() {
  TSqlStyleScheme builtIn;
  // A default-constructed scheme's styles replace every edited style; the caller's scheme is
  // changed only if the dialog is then accepted.
  TSqlStyleScheme::CopyStyles(builtIn.Styles(), *edited_);
  ShowEdited();
}

void TfrmSyntaxStyles::OptionClick() {
  edited_->setFoldComments(ui->chkFoldComments->isChecked());
  edited_->setFoldCompact(ui->chkFoldCompact->isChecked());
  edited_->setBackslashEscapes(ui->chkBackslashEscapes->isChecked());
  edited_->setDottedWords(ui->chkDottedWords->isChecked());
  edited_->setFoldAtElse(ui->chkFoldAtElse->isChecked());
  edited_->setFoldOnlyBegin(ui->chkFoldOnlyBegin->isChecked());
  edited_->setHashComments(ui->chkHashComments->isChecked());
  edited_->setQuotedIdentifiers(ui->chkQuotedIdentifiers->isChecked());
  ShowEdited();
}

bool EditSqlStyles(QWidget* owner, TSqlStyleScheme& scheme) {
  // The dialog lives on the stack and is destroyed when this returns, after Execute has handed the
  // styles over.
  TfrmSyntaxStyles dialog(owner);
  return dialog.Execute(scheme);
}
