#pragma once
// Notifications the controls send to the program's main window. The numbers are those the
// broker family has always used; delivery is synchronous (QCoreApplication::sendEvent), so
// the main window has handled the message before the control's operation returns.
#include "MorvelTypes.h"

#include <QEvent>

class QObject;

namespace MORVEL_NS {

enum MorvelMessageId : UINT {
    WM_LIST_DBLCLK = 2025,  // wParam item, lParam sub-item
    WM_LIST_RCLICK = 2026,
};

class MORVEL_EXPORT CMorvelMessageEvent : public QEvent {
public:
    CMorvelMessageEvent(UINT message, WPARAM wParam, LPARAM lParam);
    ~CMorvelMessageEvent() override;

    static QEvent::Type EventType();

    UINT Message() const { return m_message; }
    WPARAM WParam() const { return m_wParam; }
    LPARAM LParam() const { return m_lParam; }

private:
    UINT m_message;
    WPARAM m_wParam;
    LPARAM m_lParam;
};

// The window that receives the controls' notifications (the program's main window).
MORVEL_EXPORT void SetMorvelMainWindow(QObject* window);
MORVEL_EXPORT QObject* GetMorvelMainWindow();

// Sends the message to the main window and returns once it was handled; false without one.
MORVEL_EXPORT bool SendToMorvelMainWindow(UINT message, WPARAM wParam, LPARAM lParam);

}  // namespace MORVEL_NS
