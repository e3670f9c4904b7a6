/*
 * Keeps the notification target in a QPointer, so it reads null once that window is destroyed.
 * Delivers messages as one custom event type, registered on first use, which the window receives
 * synchronously.
 */
#include "MorvelMessage.h"

#include <QCoreApplication>
#include <QPointer>

namespace MORVEL_NS {

namespace {
QPointer<QObject>& MainWindowSlot()
{
    static QPointer<QObject> window;
    return window;
}
}  // namespace

CMorvelMessageEvent::CMorvelMessageEvent(UINT message, WPARAM wParam, LPARAM lParam)
    : QEvent(EventType()), m_message(message), m_wParam(wParam), m_lParam(lParam)
{
}

CMorvelMessageEvent::~CMorvelMessageEvent() = default;

QEvent::Type CMorvelMessageEvent::EventType()
{
    // Registered once by the function-local static; every event then carries the same type.
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

void SetMorvelMainWindow(QObject* window)
{
    MainWindowSlot() = window;
}

QObject* GetMorvelMainWindow()
{
    return MainWindowSlot().data();
}

bool SendToMorvelMainWindow(UINT message, WPARAM wParam, LPARAM lParam)
{
    QObject* window = GetMorvelMainWindow();
    if (!window)
        return false;
    // The event lives on the stack because sendEvent returns only after the window has handled it.
    CMorvelMessageEvent event(message, wParam, lParam);
    QCoreApplication::sendEvent(window, &event);
    return true;
}

}  // namespace MORVEL_NS
