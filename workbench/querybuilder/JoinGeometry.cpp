/*
 * Computes canvas places for table windows and join ends from window frames and list-item spans,
 * and finds the join a click hits. RepositionJoins rebuilds the ends at one window from its
 * current frame through a caller's item locator.
 */
#include "JoinGeometry.h"

#include <algorithm>
#include <cmath>
#include <utility>

QPoint NextTableWindowPosition(const std::vector<TBuilderTable>& tables) {
  if (tables.empty()) return {25, 25};
  const QRect& last = tables.back().geometry;
  return {last.left() + last.width() + 20, last.top()};
}

int JoinEndY(const QRect& window, const TItemSpan& item, int offset) {
  // Example: window top 100, item span 40 to 58 and offset 30 give 100 + 40 + 9 + 30 = 179.
  return window.top() + item.top + (item.bottom - item.top) / 2 + offset;
}

std::pair<QPoint, QPoint> JoinEnds(const QRect& from, const TItemSpan& fromItem, const QRect& to,
                                   const TItemSpan& toItem, int offset) {
  // The sides follow the windows' centres: a start window centred left of the other leaves from
  // its right edge, and the join enters the other window's left edge.
  const bool fromIsLeft = from.left() + from.width() / 2 < to.left() + to.width() / 2;
  const int startX = fromIsLeft ? from.left() + from.width() + 2 : from.left() - 2;
  const int endX = fromIsLeft ? to.left() - 2 : to.left() + to.width() + 2;
  return {{startX, JoinEndY(from, fromItem, offset)}, {endX, JoinEndY(to, toItem, offset)}};
}

namespace {

// An end scrolled out of the list stays on the window's edge.
int ClampToWindow(int y, const QRect& window, int offset) {
  const int bottom = window.top() + window.height();
  // An item below the window's bottom puts the end 5 pixels above that bottom; one above the top
  // puts it 5 pixels above the list's top.
  if (y > bottom) return bottom - 5;
  if (y < window.top()) return window.top() + offset - 5;
  return y;
}

long long SquaredDistance(QPoint a, QPoint b) {
  const long long dx = a.x() - b.x();
  const long long dy = a.y() - b.y();
  return dx * dx + dy * dy;
}

}  // namespace

void RepositionJoins(std::vector<TRelation>& relations, int table, const QRect& window,
                     const TItemLocator& itemOf, int offset) {
  for (TRelation& relation : relations) {
    const bool startsHere = relation.fromTable == table;
    if (!startsHere && relation.toTable != table) continue;
    const std::optional<TItemSpan> item = itemOf(startsHere ? relation.fromField : relation.toField);
    if (!item) continue;
    const int y = ClampToWindow(JoinEndY(window, *item, offset), window, offset);
    const QPoint right(window.left() + window.width() + 2, y);
    const QPoint left(window.left() - 2, y);
    const QPoint other = startsHere ? relation.endPoint : relation.startPoint;
    // Squared distances are compared in 64-bit values, and a tie keeps the right side. Example:
    // left 100 and width 200 give x 302 and 98; an other end at x 500 takes 302.
    const QPoint chosen = SquaredDistance(right, other) > SquaredDistance(left, other) ? left : right;
    (startsHere ? relation.startPoint : relation.endPoint) = chosen;
  }
}

int HitTestJoin(const std::vector<TRelation>& relations, int x, int y) {
  for (std::size_t i = 0; i < relations.size(); ++i) {
    const TRelation& relation = relations[i];
    if (relation.deleted) continue;
    const double x1 = relation.startPoint.x(), y1 = relation.startPoint.y();
    const double x2 = relation.endPoint.x(), y2 = relation.endPoint.y();
    // Outside the x range there is nothing to compare, and a vertical join has no such range.
    if (!(std::min(x1, x2) < x && x < std::max(x1, x2))) continue;
    // Example: a join from (0, 0) to (100, 50) has slope 0.5; a click at (50, 27) has slope 0.54,
    // difference -0.04, and -0.04 * 100 / 0.5 truncates to -8, under 15, so the join is hit. A
    // zero slope becomes 0.01 only as the divisor.
    double lineSlope = (y2 - y1) / (x2 - x1);
    const double pointSlope = (y - y1) / (x - x1);
    const double difference = lineSlope - pointSlope;
    if (lineSlope == 0) lineSlope = 0.01;
    if (std::fabs(std::trunc(difference * 100 / lineSlope)) < 15) return int(i);
  }
  return -1;
}
