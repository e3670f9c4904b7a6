/*
 * Shows the manual picture in a frameless dialog whose mask is rebuilt from a rounded rectangle on
 * every resize. The first show runs OnInitDialog, which moves the dialog to the main window's
 * top-left corner, sizes it 700 x 600 and takes the page from the store. paintEvent draws nothing
 * while the page is null. Tab presses are swallowed in event, so only the release reaches
 * keyReleaseEvent, which accepts.
 */
#include "CMorvelManual.h"

#include "MorvelMessage.h"

#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRegion>

namespace MORVEL_NS {

void RoundWindowCorners(QWidget* window)
{
    QPainterPath outline;
    outline.addRoundedRect(QRectF(window->rect()), 5, 5);
    // Radius 5 makes the 10 x 10 corner ellipses; the mask is the rounded outline flattened to an
    // integer polygon.
    window->setMask(QRegion(outline.toFillPolygon().toPolygon()));
}

CMorvelManual::CMorvelManual(QWidget* parent) : QDialog(parent)
{
    setWindowFlag(Qt::FramelessWindowHint);
}

CMorvelManual::~CMorvelManual() = default;

bool CMorvelManual::OnInitDialog()
{
    if (auto* mainWindow = qobject_cast<QWidget*>(GetMorvelMainWindow()))
        move(mainWindow->frameGeometry().topLeft());
    resize(700, 600);
    InitResource();
    return true;
}

void CMorvelManual::InitResource()
{
    m_page = TheMorvelCtrlGlobal().GetPicture(skin::ManualPage);
}

void CMorvelManual::showEvent(QShowEvent* event)
{
    if (!m_initialised) {
        m_initialised = true;
        OnInitDialog();
    }
    QDialog::showEvent(event);
}

void CMorvelManual::paintEvent(QPaintEvent*)
{
    if (!IsReady())
        return;
    QPainter dc(this);
    dc.drawImage(0, 0, m_page);
}

void CMorvelManual::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    RoundWindowCorners(this);
}

bool CMorvelManual::event(QEvent* event)
{
    // Tab must reach the key-up handler instead of moving the focus.
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Tab)
        return true;
    return QDialog::event(event);
}

void CMorvelManual::keyReleaseEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Tab) {
        accept();
        return;
    }
    QDialog::keyReleaseEvent(event);
}

}  // namespace MORVEL_NS
