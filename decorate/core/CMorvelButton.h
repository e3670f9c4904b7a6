#pragma once
// Push button drawn from the skin: a background bitmap, an icon and the centred caption.
#include "ColorRef.h"
#include "GdiRect.h"
#include "MorvelBuild.h"

#include <QImage>
#include <QPixmap>
#include <QPushButton>

namespace MORVEL_NS {

class MORVEL_EXPORT CMorvelButton : public QPushButton {
public:
    // Colour slots, in this order.
    enum ColorIndex : BYTE { kBackIn = 0, kTextIn, kBackOut, kTextOut, kBackFocus, kTextFocus, kColorCount };
    // Where the image sits relative to the caption.
    enum Align : BYTE { kImageLeft = 0, kImageAbove, kImageRight, kImageOverlap };
    // Result codes of the setters.
    enum Result : DWORD { kOk = 0, kBadColorIndex = 3, kBadAlign = 4, kBadPressedStyle = 6 };

    explicit CMorvelButton(QWidget* parent = nullptr);
    ~CMorvelButton() override;

    // The skinned yes and no (also exit) looks: background bitmap, 16-pixel icon 5 px in.
    int ButtonYesSetting();
    int ButtonNoSetting();

protected:
    DWORD SetBitmaps(const QImage& in, COLORREF transparentIn, const QImage& out, COLORREF transparentOut);
    DWORD SetIcon(const QPixmap& in, const QPixmap& out, int distanceX, int distanceY);
    DWORD SetAlign(BYTE align, bool redraw = true);
    DWORD SetColor(BYTE index, COLORREF color, bool redraw = true);
    DWORD GetColor(BYTE index, COLORREF* color) const;
    DWORD SetDefaultColors(bool redraw = true);
    DWORD SetPressedStyle(BYTE style, bool redraw = true);

    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

    virtual void DrawItem(QPainter& dc);
    virtual void DrawBackground(QPainter& dc, const QRect& itemRect);
    virtual void DrawTheIcon(QPainter& dc, bool hasCaption, const GdiRect& itemRect, GdiRect& captionRect,
                             bool pressed, bool disabled);
    virtual void DrawTheBitmap(QPainter& dc, bool hasCaption, const GdiRect& itemRect, GdiRect& captionRect,
                               bool pressed, bool disabled);

    SkinStore& Skin() { return m_skin.Get(); }

private:
    struct IconEntry {
        QPixmap icon;
        int width = 0;
        int height = 0;
    };
    struct BitmapEntry {
        QImage bitmap;
        int width = 0;
        int height = 0;
        QPixmap masked;  // the bitmap with its transparent colour see-through
        COLORREF transparent = 0;
    };

    GdiRect PrepareImageRect(bool hasCaption, const GdiRect& itemRect, GdiRect& captionRect, bool pressed,
                             int width, int height, QPoint distance) const;
    bool UseOutImage(bool pressed, bool outExists) const;

    QPoint m_bitmapDistance;
    QPoint m_iconDistance;
    QPoint m_pressedOffset{1, 1};
    EmbeddedSkin m_skin;
    bool m_mouseOver = false;
    bool m_pressed = false;
    bool m_focused = false;
    bool m_disabled = false;
    BYTE m_align = kImageLeft;
    COLORREF m_colors[kColorCount]{};
    IconEntry m_iconIn;
    IconEntry m_iconOut;
    BitmapEntry m_bitmapIn;
    BitmapEntry m_bitmapOut;
};

}  // namespace MORVEL_NS
