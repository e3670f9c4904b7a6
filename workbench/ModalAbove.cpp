/*
 * One application-wide event filter watches Show and WindowActivate of top-level windows.
 * Activation records the window BoxParent falls back to. Showing a modal window calls Lift, which
 * adds the stay-on-top flag while another such window is visible, or removes a flag it added
 * earlier, and a zero-delay timer then raises and activates that window. A dynamic property marks
 * the dialogs Lift changed.
 */
#include "ModalAbove.h"

#include <QApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>
#include <QWindow>

namespace {

// Set on a dialog that was put into the stay-on-top layer here, so that only those leave it.
constexpr const char* kLiftedProperty = "liftedAboveStayOnTop";

// The dialog itself is excluded, as it may carry the flag from an earlier lift.
bool StayOnTopShown(const QWidget& except) {
  for (QWidget* window : QApplication::topLevelWidgets())
    if (window != &except && window->isVisible() && window->windowFlags().testFlag(Qt::WindowStaysOnTopHint))
      return true;
  return false;
}

}  // namespace

TModalAbove::TModalAbove(QObject* parent) : QObject(parent) { qApp->installEventFilter(this); }

TModalAbove::~TModalAbove() {
  // The application may already be gone when this object is destroyed.
  if (qApp) qApp->removeEventFilter(this);
}

QWidget* TModalAbove::BoxParent() const {
  if (QWidget* modal = QApplication::activeModalWidget()) return modal;
  if (QWidget* active = QApplication::activeWindow()) return active;
  return lastActive_ && lastActive_->isVisible() ? lastActive_.data() : nullptr;
}

bool TModalAbove::eventFilter(QObject* watched, QEvent* event) {
  const QEvent::Type type = event->type();
  // Every event is passed on unchanged; the filter only reacts.
  if (type != QEvent::Show && type != QEvent::WindowActivate) return false;
  auto* widget = qobject_cast<QWidget*>(watched);
  if (!widget || !widget->isWindow()) return false;
  if (type == QEvent::WindowActivate) {
    lastActive_ = widget;
    return false;
  }
  if (!widget->isModal()) return false;
  Lift(*widget);
  // The window system may have given the focus elsewhere meanwhile: the modal window takes it.
  QTimer::singleShot(0, widget, [widget] {
    if (!widget->isVisible()) return;
    widget->raise();
    widget->activateWindow();
  });
  return false;
}

void TModalAbove::Lift(QWidget& dialog) {
  const bool above = StayOnTopShown(dialog);
  const bool lifted = dialog.property(kLiftedProperty).toBool();
  // The flag is added when a stay-on-top window shows and the dialog is not lifted and lacks the
  // flag, and removed when the dialog is lifted and none shows. A flag the dialog had of its own
  // is never touched.
  if (above == lifted || (above && dialog.windowFlags().testFlag(Qt::WindowStaysOnTopHint))) return;
  const Qt::WindowFlags flags = dialog.windowFlags() ^ Qt::WindowStaysOnTopHint;
  // The flags are set on the widget without recreating it and then on an existing native window.
  dialog.overrideWindowFlags(flags);
  if (QWindow* handle = dialog.windowHandle()) handle->setFlags(flags);
  dialog.setProperty(kLiftedProperty, above);
}
