#pragma once
// TfrmPickTables: the modal chooser of a table or view of the connected data source, with the
// owner combo of the catalog page. Two ways to use it:
//  - plain pick: Execute returns the chosen table; a double-click on an entry closes the chooser.
//  - notify: ShowTables with a notify window shows an Add button; each Add (or double-click) sends
//    WM_ADD_TABLE (3031) to that window while the chooser stays open. The message goes through
//    the host's SendMessage and is waited for: wParam 0, lParam a `const TObjectName*` to the
//    chosen table, owner and name apart and whole, valid only during the call. A Qt window
//    receives the tables by implementing MessageReceiver.
// The list shows "owner.name" (or the bare name); each entry keeps owner and name apart, so a dot
// in either never moves the boundary between them.
// A chooser shown again keeps its list and owner choice. It reads the catalog on statements of
// its own and refuses to read while a script runs on the connection.
#include "DBCatalog.h"

#include <QDialog>

#include <memory>
#include <string>

namespace Ui {
class TfrmPickTables;
}
class MessageReceiver;
class TDereviDB;

class TfrmPickTables : public QDialog {
  Q_OBJECT

 public:
  explicit TfrmPickTables(QWidget* parent = nullptr);
  ~TfrmPickTables() override;

  // Plain pick: the selected table when the chooser closes; an empty name when none is selected.
  TObjectName Execute(TDereviDB* connection);
  // Fills the chooser when its list is still empty and shows it modally until it closes;
  // `notifyWindow` null is a plain pick.
  void ShowTables(TDereviDB* connection, MessageReceiver* notifyWindow);
  // Replaces the list by the tables of `typeFilter` (as TDereviDB::GetTableList) of `owner`.
  void FillTables(int typeFilter, const std::string& owner);

  Ui::TfrmPickTables* Form() const { return ui.get(); }

 private slots:
  void btnAddClick();
  void btnCloseClick();
  void cmbUsersClick();
  void lstMainDblClick();

 private:
  TObjectName SelectedEntry() const;

  std::unique_ptr<Ui::TfrmPickTables> ui;
  MessageReceiver* notifyWindow = nullptr;
  TDereviDB* dereviDB = nullptr;  // not owned
};
