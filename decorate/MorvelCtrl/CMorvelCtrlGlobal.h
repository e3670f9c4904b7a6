#pragma once
// The one skin store of MorvelCtrl: bitmaps 50000-50013, icon groups 60000-60007 at 16 and
// 32 pixels, three font slots and a table of six colours, shared by every control.
#include "ColorRef.h"
#include "SkinImages.h"

#include <QFont>
#include <QImage>
#include <QPixmap>
#include <QSize>
#include <QString>

#include <memory>
#include <vector>

class QPainter;

namespace MORVEL_NS {

class MORVEL_EXPORT CMorvelCtrlGlobal {
public:
    static constexpr UINT kFirstBitmap = 50000;
    static constexpr UINT kBitmapCount = 14;
    static constexpr UINT kFirstIconGroup = 60000;
    static constexpr UINT kIconGroupCount = 8;
    static constexpr UINT kFontSlots = 3;
    static constexpr UINT kColorCount = 6;

    CMorvelCtrlGlobal();
    ~CMorvelCtrlGlobal();
    // The store owns its images and fonts; a copy would release them twice.
    CMorvelCtrlGlobal(const CMorvelCtrlGlobal&) = delete;
    CMorvelCtrlGlobal& operator=(const CMorvelCtrlGlobal&) = delete;

    // Creates the slot's font (points at the main window's resolution); null for slot 3 or
    // above, without a main window (SetMorvelMainWindow) or when the font cannot be made.
    // A font handed out stays valid as long as the store: a later SetFont puts a new font in
    // the slot (or keeps the same one for the same request) and keeps the old one alive.
    QFont* SetFont(UINT slot, const QString& face, UINT points, int bold);
    QFont* GetFont(UINT slot) const;
    // Empties the slots; the fonts themselves live on with the store.
    void DeleteFonts();

    COLORREF GetRGB(UINT index) const;
    void SetRGB(UINT index, COLORREF color);
    // The defaults every dialog construction writes (entries 0-4) and every list's (entry 5).
    void ResetDialogColors();
    void ResetListFrameColor();

    void LoadBitmaps();
    void LoadIcons();
    void DeleteBitmaps();
    void DeleteIcons();
    // Loads bitmaps and icons the first time only, so images handed out stay valid.
    void LoadOnce();

    QImage GetBitmap(UINT id) const;
    QSize GetBitmapSize(UINT id) const;
    QPixmap GetIcon(UINT group, UINT sizeIndex) const;  // sizeIndex 0: 16 px, 1: 32 px
    // For drawing at a device pixel ratio (see SkinImages): the art that keeps a screen at scale
    // factor 2 from showing a blown-up picture.
    QImage GetBitmapAt(UINT id, qreal scale) const;
    QPixmap GetIconAt(UINT group, int size, qreal scale) const;
    QImage GetPicture(UINT id) const;                    // 16030, 16034, 16035
    QString GetModuleFile() const;

    static QSize FormatText(QString& text, const QPainter* dc, int width);
    static COLORREF Darker(COLORREF color, float factor);
    static COLORREF Lighter(COLORREF color, float factor);

private:
    QFont* m_fonts[kFontSlots] = {};
    std::vector<std::unique_ptr<QFont>> m_madeFonts;  // every font handed out, kept with the store
    SkinImages m_images;
    COLORREF m_colors[kColorCount]{};
    bool m_loaded = false;
};

// The process-wide store.
MORVEL_EXPORT CMorvelCtrlGlobal& TheMorvelCtrlGlobal();

}  // namespace MORVEL_NS
