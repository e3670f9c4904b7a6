#pragma once
// Where the builder's table windows and join lines go on the canvas. All coordinates are canvas
// coordinates; a window's list items are given by their vertical span in the list's own
// coordinates, and `offset` is the distance from the window's top to its list's top.
#include "QueryModel.h"

#include <QPoint>
#include <QRect>

#include <functional>
#include <optional>
#include <string>
#include <vector>

// The top-left corner of the next table window: (25, 25) for the first, else 20 pixels right of
// the last window created (closed or not), level with it.
QPoint NextTableWindowPosition(const std::vector<TBuilderTable>& tables);

// A list item's vertical span, top and bottom in the list's coordinates.
struct TItemSpan {
  int top = 0;
  int bottom = 0;
};

// The height at which a join meets the item: its middle, moved to canvas coordinates.
int JoinEndY(const QRect& window, const TItemSpan& item, int offset);

// The two ends of a new join from `fromItem` of `from` to `toItem` of `to`: on the facing sides
// of the two windows, 2 pixels outside them.
std::pair<QPoint, QPoint> JoinEnds(const QRect& from, const TItemSpan& fromItem, const QRect& to,
                                   const TItemSpan& toItem, int offset);

// The item of a window's list that shows `field` (the first equal without regard to case).
using TItemLocator = std::function<std::optional<TItemSpan>(const std::string& field)>;

// Moves the ends of every join at window `table` (deleted ones too) to that window's current
// place: beside the field's item, on the side nearer the join's other end, kept within the window.
void RepositionJoins(std::vector<TRelation>& relations, int table, const QRect& window,
                     const TItemLocator& itemOf, int offset);

// The first join (not deleted) that a click at (x, y) hits: the click lies strictly between the
// ends' x and its slope from the start point is within 15 % of the join's. -1 when none.
int HitTestJoin(const std::vector<TRelation>& relations, int x, int y);
