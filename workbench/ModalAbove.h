#pragma once
// TModalAbove: keeps every modal dialog and box of the program above the program's stay-on-top
// windows (command history, find and replace, grid search) and gives it the focus. A modal window
// that opened below one of them would take every click while the user cannot reach it, and the
// program would look hung. It watches the whole application, so no dialog has to remember it.
#include <QObject>
#include <QPointer>

class QWidget;

class TModalAbove final : public QObject {
  Q_OBJECT

 public:
  // Watches the application (there must be one).
  explicit TModalAbove(QObject* parent = nullptr);
  ~TModalAbove() override;

  // The window a box that names no owner belongs to: the open modal window, else the active
  // window, else the window of the program that was active last (none while none is shown).
  QWidget* BoxParent() const;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // Puts `dialog` into the stay-on-top layer while a stay-on-top window is shown, before it is
  // mapped (the window system reads the layer then); takes it out again otherwise.
  static void Lift(QWidget& dialog);

  QPointer<QWidget> lastActive_;
};
