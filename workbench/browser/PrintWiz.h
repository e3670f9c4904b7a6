#pragma once
// TfrmPrintWiz, "Print Wizard": four pages that collect what the catalog report prints — the
// sections and their format, the title page's texts, the tables, views and procedures to include
// (moved between "Available" and "Selected"), and a summary of it all. The choice of records is
// kept in their Selected flags; the options are written back only on Finish.
#include "CatPrint.h"
#include "DBCatalog.h"

#include <QDialog>

#include <utility>
#include <vector>

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;

class TfrmPrintWiz : public QDialog {
  Q_OBJECT

 public:
  // The kinds of record the entity page shows.
  enum EntityKind { kTables = 0, kViews = 1, kProcedures = 2 };

  explicit TfrmPrintWiz(QWidget* parent = nullptr);

  // Loads the options, shows the first page modally; true when the user pressed Finish.
  bool Execute(TCatPrint& options, TDBTableList& tables, TDBProcList& procedures);
  // Everything Execute does before showing the wizard.
  void Prepare(TCatPrint& options, TDBTableList& tables, TDBProcList& procedures);
  // The options as the check boxes and texts stand.
  TCatPrint ChosenOptions() const;
  int ShownEntityKind() const { return entityKind; }

  QStackedWidget* pgcMain;
  QWidget* tbSelect;
  QWidget* tbTitle;
  QWidget* tbPickEntity;
  QWidget* tbSummary;
  QCheckBox* chkPrintTables;
  QCheckBox* chkTabColumns;
  QCheckBox* chkTabIndex;
  QCheckBox* chkPrintViews;
  QCheckBox* chkViewColumns;
  QCheckBox* chkStoredProcs;
  QCheckBox* chkDataTypes;
  QCheckBox* chkPrintTitle;
  QCheckBox* chkSortColumns;
  QCheckBox* chkNewPage;
  QCheckBox* chkPrintSummary;
  QLineEdit* txtCompanyName;
  QPlainTextEdit* txtRemarks;
  QLabel* lblEntity;
  QListWidget* lstAvailable;
  QListWidget* lstSelected;
  QPushButton* btnSelectOne;
  QPushButton* btnSelectAll;
  QPushButton* btnUnSelectAll;
  QPushButton* btnUnSelectOne;
  QPlainTextEdit* txtSummary;
  QPushButton* btnCancel;
  QPushButton* btnBack;
  QPushButton* btnNext;
  QPushButton* btnFinish;

 public slots:
  void btnNextClick();
  void btnBackClick();
  void btnFinishClick();
  void btnSelectOneClick();
  void btnUnSelectOneClick();
  void btnSelectAllClick();
  void btnUnSelectAllClick();
  void chkPrintTablesClick();
  void chkPrintViewsClick();

 private:
  QWidget* BuildSelectPage();
  QWidget* BuildTitlePage();
  QWidget* BuildPickEntityPage();
  QWidget* BuildSummaryPage();
  QWidget* BuildButtons();
  // Each option's check box and the flag it sets.
  std::vector<std::pair<QCheckBox*, bool TCatPrint::*>> OptionBoxes() const;
  void LoadOptions(const TCatPrint& from);
  bool KindChosen(int kind) const;
  // The entity page of the first chosen kind from `kind` on; false when there is none.
  bool ShowEntityPageFrom(int kind);
  void ShowEntityPage(int kind);
  void ShowSummaryPage();
  void FillEntityLists();
  void AddEntity(bool selected, const std::string& owner, const std::string& name, bool* flag);
  // Flips the selection of the entry's record and rebuilds the lists, keeping the place in `list`.
  void MoveOne(QListWidget& list);
  void MoveAll(QListWidget& list);

  TDBTableList* tables = nullptr;
  TDBProcList* procedures = nullptr;
  TCatPrint* options = nullptr;
  int entityKind = kTables;
};
