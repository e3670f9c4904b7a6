#pragma once
// Paints off screen and copies the painted box to the target when it goes out of scope.
// Drawing uses the target's coordinates, at the target's device pixel ratio. On a printer the
// target painter is used directly; without a target drawing goes nowhere.
#include "MorvelTypes.h"

#include <QImage>
#include <QPainter>
#include <QRect>

#include <memory>

namespace MORVEL_NS {

class MORVEL_EXPORT CMorvelMemDC {
public:
    explicit CMorvelMemDC(QPainter* target);
    ~CMorvelMemDC();
    CMorvelMemDC(const CMorvelMemDC&) = delete;
    CMorvelMemDC& operator=(const CMorvelMemDC&) = delete;

    QPainter* operator->() { return m_painter; }
    operator QPainter*() { return m_painter; }
    QPainter& Painter() { return *m_painter; }

    bool IsOffScreen() const { return m_memDC; }
    bool HasTarget() const { return m_target != nullptr; }
    QRect ClipBox() const { return m_rect; }

private:
    QImage m_bitmap;
    QPainter* m_target;
    QRect m_rect;
    bool m_memDC;
    std::unique_ptr<QPainter> m_offScreen;
    QPainter* m_painter;
};

}  // namespace MORVEL_NS
