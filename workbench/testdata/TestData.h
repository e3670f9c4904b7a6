#pragma once
// TfrmTestData, "Test data generation": the four-page wizard that fills one table with generated
// rows. It proposes settings for every column from the catalog (auto-numbers, single-column unique
// indexes as keys, foreign keys read from the referenced table), lets the user edit them column by
// column and the run options, then saves them as a ".tdt" template, runs them on a worker thread
// with progress and Cancel, or both. While a run works on its copy of the settings the wizard is
// locked: only Cancel reacts, and the form cannot be closed.
#include "DBCatalog.h"
#include "GenData.h"
#include "Host.h"

#include <QDialog>

#include <memory>
#include <string>
#include <vector>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QStackedWidget;
class QToolButton;
class TDereviDB;
class TSqlEditor;

class TfrmTestData : public QDialog, public MessageReceiver {
  Q_OBJECT

 public:
  explicit TfrmTestData(QWidget* owner = nullptr);
  ~TfrmTestData() override;

  // Fills the wizard for `table` read through `db`, and shows it modally.
  void Execute(const TObjectName& table, TDereviDB* db);
  // The filling part of Execute, without the modal loop.
  void Prepare(const TObjectName& table, TDereviDB* db);
  // WM_TASK_PROGRESS from the run; other messages are not the wizard's.
  std::intptr_t HandleMessage(int message, std::intptr_t wParam, std::intptr_t lParam) override;
  bool Running() const { return running_; }

  void fillFieldsInList();
  void loadFormat(int index);
  bool saveFormat(int index);
  void optionsToControls();
  void controlsToOptions();
  void fillSummary();
  void movePage(bool forward);
  void updatePKCharControls();
  void updatePKIntControls();
  static bool typeAllowsDecimals(std::int16_t sqlType);
  void LoadPredefinedFormats();
  void selectPredefinedFormat(const std::string& mask);

  TObjectName Table;
  std::string TableName;  // as shown and as templates name it
  TDereviDB* DB = nullptr;
  std::vector<TDBFields> TableFields;
  std::vector<TTDFieldInfo> FieldInfos;
  std::vector<TDBIndex> TableIndexes;
  std::unique_ptr<TGenData> GenData;
  TDGOptions Options;
  int CurrentField = -1;
  int ProgressPercent = 0;

  // ---- frame ----
  QLabel* lblTableName = nullptr;
  QLabel* stbPanels[3] = {};
  QListWidget* lstMain = nullptr;
  QLabel* imgMain = nullptr;
  QStackedWidget* pgcMain = nullptr;
  QPushButton *btnClose = nullptr, *btnBack = nullptr, *btnNext = nullptr, *btnGenerate = nullptr;
  // ---- page 1 ----
  QToolButton *btnNewTemplate = nullptr, *btnExistingTemplate = nullptr;
  QLabel* lblExisting = nullptr;
  QLineEdit* txtTemplateFileName = nullptr;
  QPushButton* btnBrowseTemplateFile = nullptr;
  // ---- page 2 ----
  QGroupBox* grpMain = nullptr;
  QLineEdit* txtPercentNull = nullptr;
  QToolButton *btnRandom = nullptr, *btnFormatted = nullptr, *btnAnotherTable = nullptr,
              *btnTextFile = nullptr;
  QLabel *lblAnotherTableKind = nullptr, *lblTextFileKind = nullptr;
  QStackedWidget* pgcDetail = nullptr;
  QWidget *tbRandom = nullptr, *tbIntFormat = nullptr, *tbStringFormat = nullptr,
          *tbDateFormat = nullptr, *tbAnotherTable = nullptr, *tbTextFile = nullptr, *tbBit = nullptr,
          *tbNoFormat = nullptr, *tbPKInt = nullptr, *tbPKChar = nullptr, *tbPKDate = nullptr;
  QRadioButton *rdbIntFormatRange = nullptr, *rdbIntSequencial = nullptr;
  QLineEdit *txtIntStart = nullptr, *txtIntEnd = nullptr, *txtIntSeqStart = nullptr;
  QLabel* lblIntSeqStart = nullptr;
  QCheckBox* chkIntAllowDecimals = nullptr;
  QComboBox* cmbPredefined = nullptr;
  QToolButton* btnNewFormat = nullptr;
  QLineEdit *txtStringFormat = nullptr, *txtStartingValue = nullptr;
  QCheckBox *chkMaxLength = nullptr, *chkStringMustBeUnique = nullptr;
  QLineEdit *txtDateStart = nullptr, *txtDateEnd = nullptr;
  QCheckBox* chkGenerateTime = nullptr;
  QLineEdit *txtTableName = nullptr, *txtFieldName = nullptr, *txtTableNumCache = nullptr,
            *txtTablePercentCache = nullptr;
  QLabel* lblAnotherTable = nullptr;
  QToolButton *btnBrowseTables = nullptr, *btnBrowseFields = nullptr;
  QLineEdit *txtTextFileName = nullptr, *txtFileTokenNum = nullptr, *txtFileNumCache = nullptr,
            *txtFilePercentCache = nullptr;
  QPushButton* btnBrowse = nullptr;
  QRadioButton *rdbSequencialRead = nullptr, *rdbRandomRead = nullptr;
  QLabel *lblFileNumCache = nullptr, *lblFilePercentCache = nullptr;
  QRadioButton *rdbBitOn = nullptr, *rdbBitOff = nullptr;
  QCheckBox* chkAutoNumber = nullptr;
  QLabel *lblPKIntSeed = nullptr, *lblPKIntInc = nullptr;
  QLineEdit *txtPKIntSeed = nullptr, *txtPKIntInc = nullptr;
  QRadioButton *rdbPKCharNumeric = nullptr, *rdbPKCharFormatted = nullptr;
  QLineEdit *txtPKCharSeed = nullptr, *txtPKCharPadding = nullptr, *txtPKCharFormat = nullptr,
            *txtPKCharFormatStart = nullptr;
  QCheckBox *chkPKCharPadding = nullptr, *chkPKCharFormatStart = nullptr, *chkPKCharMaxLen = nullptr;
  QLineEdit *txtPKDateSeed = nullptr, *txtPKDateNumRecPerDay = nullptr;
  QCheckBox* chkPKDateIncTime = nullptr;
  QLabel* lblPKDateNumRecPerDay = nullptr;
  // ---- page 3 ----
  QLineEdit* txtNumRecs = nullptr;
  QCheckBox *chkTransaction = nullptr, *chkAutoCommit = nullptr, *chkAutoRollback = nullptr,
            *chkRunIntermQuery = nullptr;
  QLabel *lblIntermRecNumber = nullptr, *lblQuery = nullptr;
  QLineEdit* txtIntermRecNumber = nullptr;
  TSqlEditor* txtQuery = nullptr;
  // ---- page 4 ----
  QToolButton *btnRunOnly = nullptr, *btnRunAndSave = nullptr, *btnSaveOnly = nullptr;
  QLabel *lblTemplate = nullptr, *lblSummary = nullptr, *lblCancel = nullptr;
  QLineEdit* txtSaveTemplate = nullptr;
  QPushButton *btnBrowse2 = nullptr, *btnCancel = nullptr;
  QPlainTextEdit* txtSummary = nullptr;
  QWidget* blvCancel = nullptr;
  QProgressBar* pgbStatus = nullptr;

  // The date texts of the date pages: one format shown and read.
  static constexpr const char* kDateTimeFormat = "MM/dd/yyyy hh:mm:ss AP";
  static constexpr const char* kDateFormat = "MM/dd/yyyy";

 public slots:
  void btnCloseClick();
  void lstMainClick();
  void lstMainDblClick();
  void cmbPredefinedClick();
  void btnNewFormatClick();
  void btnRandomClick(int tag);
  void btnBackClick() { movePage(false); }
  void btnNextClick() { movePage(true); }
  void rdbIntFormatRangeClick();
  void chkAutoNumberClick() { updatePKIntControls(); }
  void rdbPKCharNumericClick() { updatePKCharControls(); }
  void btnNewTemplateClick();
  void btnBrowseTemplateFileClick();
  void btnGenerateClick();
  void btnBrowseClick();
  // The table chooser into txtTableName; the field chooser of that table into txtFieldName.
  void btnBrowseTablesClick();
  void btnBrowseFieldsClick();
  void btnRunOnlyClick(QToolButton* pressed);
  void btnCancelClick();
  void btnBrowse2Click();
  void rdbSequencialReadClick();
  void chkTransactionClick();
  void chkRunIntermQueryClick();
  void chkPKDateIncTimeClick();
  void chkStringMustBeUniqueClick();

 protected:
  void closeEvent(QCloseEvent* event) override;
  void reject() override;

 private:
  void buildForm();
  QWidget* buildFirstPage();
  QWidget* buildFormatPage();
  QWidget* buildOptionPage();
  QWidget* buildFinalPage();
  void buildDetailSheets();
  void installColumnList();
  void showPage(int page);
  void setRunning(bool running);
  bool leaveFirstPage();
  void setSourceButtons(const TDBFields& column, std::uint8_t category);
  QWidget* sheetOf(const TTDFieldInfo& field, std::uint8_t category) const;
  bool saveFormattedSheet(TTDFieldInfo& field);
  bool saveTextFileSheet(TTDFieldInfo& field);
  void markKeyColumns();
  void markForeignKeys();

  bool running_ = false;
};
