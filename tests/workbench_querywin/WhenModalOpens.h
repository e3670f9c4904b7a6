#pragma once
// Drives a modal dialog that a click opens: the dialog may appear only after the click has
// processed events of its own, so it is polled for rather than expected at the next event.
#include <QApplication>
#include <QTimer>

#include <functional>
#include <memory>

// Once a modal dialog of type Dialog is open, runs `step` in it and closes it; `done` is set
// after. Polling stops when the returned timer goes.
template <class Dialog>
std::unique_ptr<QTimer> WhenModalOpens(std::function<void(Dialog&)> step, bool& done) {
  auto poll = std::make_unique<QTimer>();
  QTimer* timer = poll.get();
  QObject::connect(timer, &QTimer::timeout, timer, [timer, step = std::move(step), &done] {
    auto* dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget());
    if (!dialog) return;
    timer->stop();
    step(*dialog);
    dialog->close();
    done = true;
  });
  timer->start(10);
  return poll;
}
