#pragma once
// TfrmAbout: the about box (name, version, icon, the maker's contacts and web link). It also owns
// parMain, the program's one SQL highlighting scheme that every SQL editor follows, so the form is
// made at start-up and lives until the program ends.
#include "SqlStyleScheme.h"

#include <QDialog>

#include <memory>

namespace Ui {
class TfrmAbout;
}

class TfrmAbout : public QDialog {
  Q_OBJECT

 public:
  explicit TfrmAbout(QWidget* parent = nullptr);
  ~TfrmAbout() override;

  // The maker's web page that the link label opens.
  static const char* const kWebPage;

  TSqlStyleScheme parMain;

  Ui::TfrmAbout* Form() const { return ui.get(); }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 public slots:
  void Label5Click();

 private:
  void FormCreate();
  void Label5MouseDown();
  void Label5MouseUp();
  void PaintLink(const QColor& color);

  std::unique_ptr<Ui::TfrmAbout> ui;
};

// The about form of the running program (made second at start-up); null while none exists.
extern TfrmAbout* frmAbout;
