#pragma once
// The per-cell record of the skinned list: one per column of each row.
#include "ColorRef.h"

namespace MORVEL_NS {

struct MORVEL_EXPORT XLISTCTRLDATA {
    int enabled = 1;  // read from the column-0 record
    int bold = 0;     // stored, not drawn
    int image = -1;   // index into the list's image list, -1 none
    int centreImage = 0;
    COLORREF textColor = 0;
    COLORREF backgroundColor = 0xFFFFFF;
    UINT textFormat = 0xC800;  // stored, not drawn
    DWORD itemData = 0;        // read from the column-0 record
};

}  // namespace MORVEL_NS
