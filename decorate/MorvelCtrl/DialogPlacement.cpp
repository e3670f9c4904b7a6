/*
 * Sizes, centres and styles the skinned dialogs' controls. CentreDialog uses the parent's
 * top-level frame, or the primary screen's available area when there is no parent.
 */
#include "DialogPlacement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace MORVEL_NS {

void CentreDialog(QWidget* dialog, int width, int height)
{
    dialog->resize(width, height);
    const QWidget* parent = dialog->parentWidget();
    const QRect area = parent ? parent->window()->frameGeometry()
                              : QGuiApplication::primaryScreen()->availableGeometry();
    // A 340 x 440 box over an area centred at (500, 400) gets its top-left at (330, 180).
    dialog->move(area.center() - QPoint(width / 2, height / 2));
}

void StyleStatic(QWidget* control, int points, int weight, COLORREF color)
{
    QFont font(QStringLiteral("Arial"));
    font.setPointSize(points);
    font.setWeight(static_cast<QFont::Weight>(weight));
    control->setFont(font);
    QPalette colours = control->palette();
    colours.setColor(QPalette::WindowText, ToQColor(color));
    control->setPalette(colours);
    control->setAutoFillBackground(false);
}

}  // namespace MORVEL_NS
