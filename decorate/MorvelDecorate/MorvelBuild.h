#pragma once
// What the MorvelDecorate build puts into the shared controls core: its skin ids, colours and
// how a control reaches its skin store (each control embeds and loads its own).
#include "CMorvelGlobal.h"

class QWidget;

namespace MORVEL_NS {

constexpr bool kOlderBuild = false;

namespace skin {
constexpr UINT CloseNormal = 10000, ClosePressed = 10001, CloseHover = 10002, ButtonBack = 10003;
constexpr UINT TopEdge = 10004, TopLeft = 10005, TopRight = 10006, BottomEdge = 10007, LeftEdge = 10008;
constexpr UINT BottomLeft = 10009, RightEdge = 10010, BottomRight = 10011;
constexpr UINT HeaderSeparator = 10013, HeaderStrip = 10014;
constexpr UINT IconNo = 20000, IconJob0 = 20003, IconYes = 20004, IconJob1 = 20005;
constexpr UINT CaptionActive = 20006, CaptionInactive = 20007;
constexpr UINT Size16 = 0, Size32 = 1;
}  // namespace skin

using SkinStore = CMorvelGlobal;

inline COLORREF ButtonTransparentColor() { return 0x000000; }
inline COLORREF ButtonBackgroundColor() { return 0xFFFFFF; }
inline COLORREF DialogClientColor() { return 0xFFFFFF; }
inline COLORREF CaptionColor(bool active) { return active ? 0x000000 : 0x7F7F7F; }
constexpr int kCloseTopWhenMaximised = 0;
constexpr COLORREF kHeaderFillColor = 0xF5F5F5;
using ResultFlag = WinBool;
inline COLORREF ListFrameColor() { return 0x7F7F7F; }

class CMorvelHeader;
// The header every list of this build gets.
CMorvelHeader* CreateListHeader(QWidget* parent);

// Each control owns a store and loads what it draws.
class EmbeddedSkin {
public:
    SkinStore& Get() { return m_store; }
    const SkinStore& Get() const { return m_store; }
    void LoadBitmaps() { m_store.LoadBitmaps(); }
    void LoadIcons() { m_store.LoadIcons(); }
    void LoadForDialog()
    {
        m_store.LoadBitmaps();
        m_store.LoadIcons();
    }

private:
    SkinStore m_store;
};

}  // namespace MORVEL_NS
