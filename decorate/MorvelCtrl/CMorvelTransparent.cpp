/*
 * Dims the main window with a frameless black dialog at 200/255 opacity, one pixel wider and
 * taller than the manual and at the same corner. The first show starts a 100 ms timer whose single
 * firing runs the manual modally. An accepted manual clears m_running and accepts the overlay,
 * while any other result leaves it open.
 */
#include "CMorvelTransparent.h"

#include "MorvelMessage.h"

#include <QPainter>
#include <QTimerEvent>

namespace MORVEL_NS {

namespace {
constexpr double kOverlayOpacity = 200.0 / 255.0;
constexpr int kOpenDelayMs = 100;
}  // namespace

CMorvelTransparent::CMorvelTransparent(QWidget* parent) : QDialog(parent), m_manual(this)
{
    setWindowFlag(Qt::FramelessWindowHint);
}

CMorvelTransparent::~CMorvelTransparent() = default;

bool CMorvelTransparent::OnInitDialog()
{
    if (auto* mainWindow = qobject_cast<QWidget*>(GetMorvelMainWindow()))
        move(mainWindow->frameGeometry().topLeft());
    resize(701, 601);
    m_timer.start(kOpenDelayMs, this);
    return true;
}

void CMorvelTransparent::showEvent(QShowEvent* event)
{
    if (!m_initialised) {
        m_initialised = true;
        OnInitDialog();
    }
    QDialog::showEvent(event);
}

void CMorvelTransparent::paintEvent(QPaintEvent*)
{
    QPainter dc(this);
    dc.fillRect(rect(), Qt::black);
    setWindowOpacity(kOverlayOpacity);
}

void CMorvelTransparent::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    RoundWindowCorners(this);
}

void CMorvelTransparent::timerEvent(QTimerEvent* event)
{
    if (event->timerId() == m_timer.timerId()) {
        // The timer is stopped before exec so the nested event loop does not fire it again and
        // open a second manual.
        m_timer.stop();
        if (m_manual.exec() == QDialog::Accepted) {
            m_running = false;
            accept();
        }
    }
    QDialog::timerEvent(event);
}

}  // namespace MORVEL_NS
