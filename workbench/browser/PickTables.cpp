/*
 * A table chooser over the connection's catalog. ShowTables fills the owner combo and the list
 * once, while the list is empty, then runs the dialog modally. Execute is ShowTables without a
 * notify window, followed by reading the selection. Each entry stores owner and name in their own
 * roles, which SelectedEntry reads back instead of splitting the shown text.
 */
#include "PickTables.h"

#include "Glob.h"
#include "Host.h"
#include "OwnerCombo.h"
#include "QryThread.h"
#include "Todbc.h"
#include "ui_PickTables.h"

#include <vector>

namespace {

// The table-type filter passed to GetTableList on every fill.
constexpr int kTablesAndViews = 4;
constexpr int kOwnerRole = Qt::UserRole;
constexpr int kNameRole = Qt::UserRole + 1;

}  // namespace

TfrmPickTables::TfrmPickTables(QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::TfrmPickTables>()) {
  ui->setupUi(this);
  setWindowFlag(Qt::WindowContextHelpButtonHint, false);
  connect(ui->btnAdd, &QPushButton::clicked, this, &TfrmPickTables::btnAddClick);
  connect(ui->btnClose, &QPushButton::clicked, this, &TfrmPickTables::btnCloseClick);
  connect(ui->cmbUsers, &QComboBox::activated, this, &TfrmPickTables::cmbUsersClick);
  connect(ui->lstMain, &QListWidget::itemDoubleClicked, this, &TfrmPickTables::lstMainDblClick);
}

TfrmPickTables::~TfrmPickTables() = default;

TObjectName TfrmPickTables::Execute(TDereviDB* connection) {
  ShowTables(connection, nullptr);
  return SelectedEntry();
}

void TfrmPickTables::ShowTables(TDereviDB* connection, MessageReceiver* notify) {
  notifyWindow = notify;
  dereviDB = connection;
  if (dereviDB && TQryThread::RefuseWhileRunning(*dereviDB)) return;
  {
    BusyCursor busy;
    // Because of the empty-list test, a second showing keeps the filled list and the owner choice.
    if (dereviDB && dereviDB->Connected && ui->lstMain->count() == 0) {
      FillOwnerCombo(*ui->cmbUsers, *dereviDB, false);
      FillTables(kTablesAndViews, ChosenOwner(*ui->cmbUsers));
    }
  }
  // The Add button appears only in notify mode; lstMainDblClick tests its visibility to choose
  // between adding and closing.
  ui->btnAdd->setVisible(notifyWindow != nullptr);
  exec();
  // The list's read told the connection's window of each table; that text ends with the chooser.
  if (dereviDB && dereviDB->Owner)
    CurrentHost().SendMessage(*dereviDB->Owner, WM_CATALOG_PROGRESS, 1, reinterpret_cast<std::intptr_t>(""));
}

void TfrmPickTables::FillTables(int typeFilter, const std::string& owner) {
  TDBTableList tables;
  if (dereviDB) dereviDB->GetTableList(typeFilter, tables, owner, "");
  ui->lstMain->clear();
  for (const auto& table : tables) {
    auto* item = new QListWidgetItem(QString::fromStdString(QualifiedObjectName(table->Owner, table->Name)));
    item->setData(kOwnerRole, QString::fromStdString(table->Owner));
    item->setData(kNameRole, QString::fromStdString(table->Name));
    ui->lstMain->addItem(item);
  }
}

TObjectName TfrmPickTables::SelectedEntry() const {
  const QListWidgetItem* item = ui->lstMain->currentItem();
  if (!item || !item->isSelected()) return {};
  return {item->data(kOwnerRole).toString().toStdString(), item->data(kNameRole).toString().toStdString()};
}

void TfrmPickTables::cmbUsersClick() {
  // Also refused without a connection, since there is nothing to read from.
  if (!dereviDB || TQryThread::RefuseWhileRunning(*dereviDB)) return;
  BusyCursor busy;
  FillTables(kTablesAndViews, ChosenOwner(*ui->cmbUsers));
}

void TfrmPickTables::btnAddClick() {
  const TObjectName table = SelectedEntry();
  if (!notifyWindow || table.Name.empty()) return;
  // SendMessage waits for the receiver, so the address of this local stays valid for the whole
  // call. A deselected entry or an empty name sends nothing.
  CurrentHost().SendMessage(*notifyWindow, WM_ADD_TABLE, 0, reinterpret_cast<std::intptr_t>(&table));
}

void TfrmPickTables::lstMainDblClick() {
  // isVisibleTo checks the button against the dialog only, so the test does not depend on whether
  // the dialog itself is visible.
  if (ui->btnAdd->isVisibleTo(this)) btnAddClick();
  else btnCloseClick();
}

void TfrmPickTables::btnCloseClick() { close(); }
