#pragma once
// The older build's list header: the skinned header with adjustable spacing, margins and
// properties; titles are drawn in the store's font slot 1.
#include "CMorvelHeader.h"

namespace MORVEL_NS {

enum OwnerDrawType : UINT { ODT_HEADER = 100 };
enum OwnerDrawAction : UINT { ODA_DRAWENTIRE = 1 };

// What an owner-drawn header item is given to draw itself with.
struct MORVEL_EXPORT DRAWITEMSTRUCT {
    UINT CtlType = ODT_HEADER;
    UINT CtlID = 0;
    UINT itemID = 0;
    UINT itemAction = ODA_DRAWENTIRE;
    QPainter* hDC = nullptr;
    GdiRect rcItem;
};

class MORVEL_EXPORT CMorvelHeaderCtrl : public CMorvelHeader {
public:
    explicit CMorvelHeaderCtrl(QWidget* parent = nullptr);
    ~CMorvelHeaderCtrl() override;

    void SetSpacing(int spacing);
    void SetFlat(bool flat);
    bool IsFlat() const { return m_flat; }
    // One operation under two names: the colour of the titles.
    void SetBgColor(COLORREF color);
    void SetColorHeader(COLORREF color);
    // Kept for the caller; the titles are drawn in the store's font slot 1.
    void SetTextFont(const QFont* font);
    const QFont* GetTextFont() const { return m_textFont; }

    // 1: spacing; 2: margins from the low and high word; 3, 4: the two property values.
    bool ModifyProperty(UINT type, std::int32_t value);
    int GetMarginLeft() const { return m_marginLeft; }
    int GetMarginRight() const { return m_marginRight; }
    std::int32_t GetProperty(int which) const { return which == 0 ? m_property1 : m_property2; }

protected:
    QFont TextFont() const override;
    // Items with the owner-draw format go to DrawItem (DRAWITEMSTRUCT) instead of the skin's drawing.
    void DrawItem(QPainter& dc, const GdiRect& rect, int logicalIndex) override;
    // Draws nothing; a subclass draws its owner-drawn items here.
    virtual void DrawItem(const DRAWITEMSTRUCT* item);

private:
    std::int32_t m_property1 = 0;
    std::int32_t m_property2 = 0;
    bool m_flat = false;
    const QFont* m_textFont = nullptr;
};

}  // namespace MORVEL_NS
