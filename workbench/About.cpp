/*
 * Fills the about dialog as it is built: version text, program icon, the link label's colour, and
 * parMain's styles; frmAbout points at the live dialog. Mouse events on Label5 reach the dialog
 * through its event filter: a press paints the label in the pressed colour, a release paints it
 * back and opens kWebPage only when the release falls inside the label, so dragging off it before
 * letting go opens nothing.
 */
#include "About.h"

#include "Glob.h"
#include "ProgramIcon.h"
#include "ui_About.h"

#include <QDesktopServices>
#include <QMouseEvent>
#include <QUrl>

TfrmAbout* frmAbout = nullptr;

const char* const TfrmAbout::kWebPage = "https://www.pellow.example/";

namespace {

constexpr int kIconSize = 48;
const QColor kPressedLink(128, 128, 128);
const QColor kLink(0, 0, 255);

}  // namespace

TfrmAbout::TfrmAbout(QWidget* parent) : QDialog(parent), ui(std::make_unique<Ui::TfrmAbout>()) {
  ui->setupUi(this);
  setWindowFlag(Qt::WindowContextHelpButtonHint, false);
  connect(ui->btnOk, &QPushButton::clicked, this, &QDialog::accept);
  // Without the filter the dialog would never see the label's mouse presses and releases.
  ui->Label5->installEventFilter(this);
  frmAbout = this;
  FormCreate();
}

TfrmAbout::~TfrmAbout() {
  // Cleared only while it still points here, so a dialog made later keeps its pointer when this
  // one goes.
  if (frmAbout == this) frmAbout = nullptr;
}

void TfrmAbout::FormCreate() {
  ui->lblVersion->setText(QString::fromStdString("Version " + GetVersionInfoString("FileVersion")));
  // The scale factor makes the 48-pixel icon at the screen's own pixel density, so it stays sharp
  // on dense displays.
  ui->Image1->setPixmap(ProgramIcon().pixmap(QSize(kIconSize, kIconSize), devicePixelRatioF()));
  PaintLink(kLink);
  parMain.StylesFromRegistry();
}

bool TfrmAbout::eventFilter(QObject* watched, QEvent* event) {
  if (watched == ui->Label5) {
    if (event->type() == QEvent::MouseButtonPress) {
      Label5MouseDown();
    } else if (event->type() == QEvent::MouseButtonRelease) {
      Label5MouseUp();
      auto* release = static_cast<QMouseEvent*>(event);
      // The position is in the label's own coordinates, the same as its rect.
      if (ui->Label5->rect().contains(release->position().toPoint())) Label5Click();
    }
  }
  // Every event is passed on, so the label still gets its own mouse handling.
  return QDialog::eventFilter(watched, event);
}

void TfrmAbout::Label5Click() { QDesktopServices::openUrl(QUrl(kWebPage)); }

void TfrmAbout::Label5MouseDown() { PaintLink(kPressedLink); }

void TfrmAbout::Label5MouseUp() { PaintLink(kLink); }

void TfrmAbout::PaintLink(const QColor& color) {
  QPalette palette = ui->Label5->palette();
  palette.setColor(QPalette::WindowText, color);
  ui->Label5->setPalette(palette);
}
