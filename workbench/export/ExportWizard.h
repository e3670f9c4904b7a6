#pragma once
// TfrmExport, "Data Export Wizard": turns the query window's SELECT into an export template, page
// by page, or takes an existing template; writes it, runs it with itself as the progress window,
// or both. The run happens inside Finish on the user-interface thread; the navigation buttons and
// Finish stay disabled while it pumps events, and Cancel (or Escape) stops it at the next row.
#include "DBCatalog.h"
#include "ExportWizardRules.h"
#include "Host.h"
#include "OdbcHandle.h"

#include <QDialog>

#include <memory>
#include <string>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QStackedWidget;
class QTableWidget;
class TDereviDB;
class TSqlEditor;
class TXFerData;

class TfrmExport : public QDialog, public MessageReceiver {
  Q_OBJECT

 public:
  enum Page { tbOpening, tbSelectOption, tbTextFile, tbPickTable, tbMapCols, tbInsertQuery,
              tbSaveTmp, tbSummary };

  explicit TfrmExport(QWidget* parent = nullptr);
  ~TfrmExport() override;

  // Sets the wizard up for `selectText` on the query window's connection and shows it modally.
  void Execute(const std::string& selectText, TDereviDB& sourceDB);
  // Execute without showing: false when no statement could be had on the connection (reported).
  bool Setup(const std::string& selectText, TDereviDB& sourceDB);

  std::intptr_t HandleMessage(int message, std::intptr_t wParam, std::intptr_t lParam) override;
  // Escape and the window's close button wait while a run is in progress.
  void reject() override;

  Page CurrentPage() const;
  // The export option of the option page, 1 to 5 (0: none chosen).
  int ExportOption() const;

  // Controls, named as the wizard's users and tests know them.
  QStackedWidget* pages = nullptr;
  QPushButton *btnBack = nullptr, *btnNext = nullptr, *btnFinish = nullptr, *btnCancel = nullptr;
  QPushButton *btnNew = nullptr, *btnExisting = nullptr, *btnBrowseTemplate = nullptr;
  QComboBox* cmbTemplate = nullptr;
  QRadioButton *rdbTextFile = nullptr, *rdbExistingCurrent = nullptr, *rdbNewCurrent = nullptr,
               *rdbExistingOther = nullptr, *rdbNewOther = nullptr;
  QLabel* lblTableName = nullptr;
  QLineEdit* txtTableName = nullptr;
  QLineEdit *txtFileName = nullptr, *txtFileLocation = nullptr;
  QPushButton* btnBrowse = nullptr;
  QComboBox* cmbFieldSeparator = nullptr;
  QCheckBox *chkFixedLength = nullptr, *chkColumnTitles = nullptr, *chkNullText = nullptr;
  QListWidget* lstTables = nullptr;
  QTableWidget* grdMap = nullptr;
  QPushButton *btnUp = nullptr, *btnDown = nullptr;
  TSqlEditor* txtInsertQuery = nullptr;
  QPushButton *btnRunOnly = nullptr, *btnRunAndSave = nullptr, *btnSaveOnly = nullptr;
  QLabel* lblSaveTemplate = nullptr;
  QLineEdit* txtSaveTemplate = nullptr;
  QPushButton* btnBrowseSaveTemplate = nullptr;
  QPlainTextEdit* memSummary = nullptr;
  QLabel *lblProgress1 = nullptr, *lblProgress2 = nullptr;
  QPushButton* btnModifyQuery = nullptr;

  std::string InsertText;
  std::string CreateText;
  std::string OutputFile;

 public slots:
  void btnNextClick();
  void btnBackClick();
  void btnCancelClick();
  void btnFinishClick();
  void btnUpClick();
  void btnDownClick();
  void grdMapDblClick();
  void btnModifyQueryClick();
  void rdbTextFileClick();
  void btnBrowseClick();
  void btnExistingTemplateClick(QPushButton* button);
  void btnRunOnlyClick(QPushButton* button);
  void btnBrowseTemplateClick(QPushButton* button);

 private:
  void BuildPages();
  QWidget* BuildOpeningPage();
  QWidget* BuildOptionPage();
  QWidget* BuildTextFilePage();
  QWidget* BuildTablePage();
  QWidget* BuildMapPage();
  QWidget* BuildCreatePage();
  QWidget* BuildRunPage();
  QWidget* BuildSummaryPage();
  void ShowPage(Page page, bool back, bool next, bool finish);

  void NextFromOpening();
  void NextFromOption();
  void NextFromCreate();
  void NextFromTable();
  void NextFromRun();

  bool ConnectTarget(int option);
  void FillTableList();
  bool ReadSourceColumns(bool onOptionPage);
  void ShowColumnReadFailure();
  void ReadTargetColumns(const TObjectName& table);
  // A target list entry showing "owner.name" that keeps owner and name apart.
  void AddTableEntry(const TObjectName& table);
  void ShowMapping();
  void FitMappingWidth();
  // The selected target table; an empty name when none is selected.
  TObjectName SelectedTable() const;
  std::string SelectedTemplateName() const;
  void BuildInsertText();
  bool InsertTextIsUsable();
  bool ShowSummary();
  void ShowSummaryLines(const std::vector<std::string>& lines);

  bool SaveTemplate(std::string& fileName);
  void RunTemplate(const std::string& fileName, bool temporary);

  TDereviDB* SourceDB = nullptr;
  std::unique_ptr<TDereviDB> TargetDB;
  OdbcStatementHandle InputStmt;
  std::string SelectText;
  std::string SourceUser, SourcePassword, SourceDataSource;
  std::string TargetUser, TargetPassword, TargetDataSource;
  std::vector<TDBFields> SourceColumns;
  std::vector<TDBFields> TargetColumns;
  TColumnMapping mapping_;
  bool InputPrepared = false;
  bool TargetConnected = false;
  int TargetOption = 0;
  TXFerData* running_ = nullptr;  // the run under way
  bool closeAfterRun_ = false;
};
