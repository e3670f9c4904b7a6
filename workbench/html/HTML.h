#pragma once
// TfrmHTML, "Web Publishing Wizard": publishes the result of a query window's SELECT as linked
// HTML pages. Its pages collect the page format, the table markup, the navigation images and
// the target folder into an HTML template (or load an existing ".het" file), then save the
// template, run it with the wizard as progress window, or both. The run uses the query window's
// connection when the template's data source and user are that connection's.
//
// Every check keeps the page and says what is wrong: missing "::DATA" placeholders, a rows-per-
// page value below 1, a prefix that would leave the target folder, an unreadable template, an
// include file or template that cannot be written, a run that fails (the wizard then stays open).
#include "HTMLFmt.h"
#include "Host.h"

#include <QDialog>

#include <memory>
#include <string>

namespace Ui {
class TfrmHTML;
}
class QLineEdit;
class TDereviDB;

class TfrmHTML : public QDialog, public MessageReceiver {
  Q_OBJECT

 public:
  explicit TfrmHTML(QWidget* parent = nullptr);
  ~TfrmHTML() override;

  // Takes the SELECT and the query window's connection (may be none), sets the defaults and shows
  // the wizard modally.
  int Execute(const std::string& selectText, TDereviDB* sourceDB);
  // Everything Execute does before showing the wizard.
  void Prepare(const std::string& selectText, TDereviDB* sourceDB);

  // WM_TASK_PROGRESS: the run's status text.
  std::intptr_t HandleMessage(int message, std::intptr_t wParam, std::intptr_t lParam) override;

  Ui::TfrmHTML* Form() const { return ui.get(); }

  THTMLFmt Template;
  std::string SelectText;
  std::string User, Password, DataSource;
  TDereviDB* SourceDB = nullptr;

 public slots:
  void btnCloseClick();
  void btnNextClick();
  void btnBackClick();
  void btnExistingTemplateClick();
  void chkPagesClick();
  void chkAltPropClick();
  void btnBrowseTemplateFileClick();
  void btnHeaderBrowseClick(QLineEdit* box);
  void btnBrowseTargetLocClick();
  void btnRunOnlyClick();
  void btnSaveTmplateBrowsClick();
  void btnFinishClick();
  void btnViewSQLClick();

 private:
  void SetDefaults();
  void ShowPage(QWidget* page);
  bool NextFromOpening();
  bool LoadExistingTemplate();
  bool NextFromTemplate();
  bool CheckTableProperties();
  bool CheckTarget();
  bool NextFromRunPage();
  bool FillTemplate();
  void ShowTemplate();
  void BuildSummary();
  bool UsesImages() const;
  int RowsPerPage() const;
  bool Run();
  void Refuse(const std::string& text, QWidget* focus);

  std::unique_ptr<Ui::TfrmHTML> ui;
};
