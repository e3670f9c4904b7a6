/*
 * Wraps a Qt file dialog to save a file or open one existing file. The dialog starts with no
 * directory, and the first selected path is returned, or an empty text when the dialog is not
 * accepted.
 */
#include "FilePicker.h"

#include <QFileDialog>

std::string PickSaveFile(QWidget* parent, const QString& title, const QString& filter,
                         const QString& suffix) {
  QFileDialog dialog(parent, title, QString(), filter);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setDefaultSuffix(suffix);
  return dialog.exec() == QDialog::Accepted ? dialog.selectedFiles().value(0).toStdString() : std::string();
}

std::string PickOpenFile(QWidget* parent, const QString& title, const QString& filter,
                         const QString& suffix) {
  QFileDialog dialog(parent, title, QString(), filter);
  dialog.setFileMode(QFileDialog::ExistingFile);
  dialog.setDefaultSuffix(suffix);
  return dialog.exec() == QDialog::Accepted ? dialog.selectedFiles().value(0).toStdString() : std::string();
}
