#pragma once
// What the MorvelCtrl build puts into the shared controls core: its skin ids, the colours of
// its colour table, and one process-wide skin store that every control reads.
#include "CMorvelCtrlGlobal.h"

class QWidget;

namespace MORVEL_NS {

constexpr bool kOlderBuild = true;

namespace skin {
constexpr UINT TopLeft = 50000, TopEdge = 50001, TopRight = 50002, LeftEdge = 50003, BottomLeft = 50004;
constexpr UINT BottomEdge = 50005, BottomRight = 50006, RightEdge = 50007;
constexpr UINT CloseNormal = 50008, ClosePressed = 50009, CloseHover = 50010, ButtonBack = 50011;
constexpr UINT HeaderStrip = 50012, HeaderSeparator = 50013;
constexpr UINT IconNo = 60002, IconYes = 60003, IconJob0 = 60004, IconJob1 = 60005;
constexpr UINT CaptionActive = 60006, CaptionInactive = 60007;
constexpr UINT Size16 = 0, Size32 = 1;
constexpr UINT AboutPicture = 16030, ManualPage = 16034;
}  // namespace skin

using SkinStore = CMorvelCtrlGlobal;

// Controls share the one store; only a dialog's construction loads it (once).
class EmbeddedSkin {
public:
    SkinStore& Get() { return TheMorvelCtrlGlobal(); }
    const SkinStore& Get() const { return TheMorvelCtrlGlobal(); }
    void LoadBitmaps() {}
    void LoadIcons() {}
    void LoadForDialog()
    {
        TheMorvelCtrlGlobal().ResetDialogColors();
        TheMorvelCtrlGlobal().LoadOnce();
    }
};

inline COLORREF ButtonTransparentColor() { return TheMorvelCtrlGlobal().GetRGB(0); }
inline COLORREF ButtonBackgroundColor() { return TheMorvelCtrlGlobal().GetRGB(1); }
inline COLORREF DialogClientColor() { return TheMorvelCtrlGlobal().GetRGB(1); }
inline COLORREF CaptionColor(bool active) { return TheMorvelCtrlGlobal().GetRGB(active ? 3 : 4); }
constexpr int kCloseTopWhenMaximised = 4;
constexpr COLORREF kHeaderFillColor = 0xFFFFFF;
using ResultFlag = bool;
inline COLORREF ListFrameColor() { return TheMorvelCtrlGlobal().GetRGB(5); }

class CMorvelHeader;
// The header every list of this build gets (a CMorvelHeaderCtrl).
CMorvelHeader* CreateListHeader(QWidget* parent);

}  // namespace MORVEL_NS
