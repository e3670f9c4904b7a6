#pragma once
// The dimming overlay over the main window that opens the manual page and closes with it.
#include "CMorvelManual.h"

#include <QBasicTimer>
#include <QDialog>

namespace MORVEL_NS {

class MORVEL_EXPORT CMorvelTransparent : public QDialog {
public:
    static constexpr UINT kTemplate = 16032;

    explicit CMorvelTransparent(QWidget* parent = nullptr);
    ~CMorvelTransparent() override;

    bool GetRunning() const { return m_running; }
    void SetRunning(bool running) { m_running = running; }
    CMorvelManual* Manual() { return &m_manual; }

protected:
    virtual bool OnInitDialog();
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;  // the erase-background drawing
    void resizeEvent(QResizeEvent* event) override;
    void timerEvent(QTimerEvent* event) override;

private:
    CMorvelManual m_manual;
    bool m_running = false;
    QBasicTimer m_timer;
    bool m_initialised = false;
};

}  // namespace MORVEL_NS
