#pragma once
// The skin store that every MorvelDecorate control embeds: bitmaps 10000-10014 and icon groups
// 20000-20007 at 16, 32 and 96 pixels, plus text fitting and colour shading.
#include "ColorRef.h"
#include "SkinImages.h"

#include <QImage>
#include <QPixmap>
#include <QSize>
#include <QString>

class QPainter;

namespace MORVEL_NS {

class MORVEL_EXPORT CMorvelGlobal {
public:
    static constexpr UINT kFirstBitmap = 10000;
    static constexpr UINT kBitmapCount = 15;
    static constexpr UINT kFirstIconGroup = 20000;
    static constexpr UINT kIconGroupCount = 8;
    static constexpr UINT kEmptyListText = 20008;

    CMorvelGlobal();
    virtual ~CMorvelGlobal();
    // The store owns its images; a copy would release them twice.
    CMorvelGlobal(const CMorvelGlobal&) = delete;
    CMorvelGlobal& operator=(const CMorvelGlobal&) = delete;

    void LoadBitmaps();
    void LoadIcons();
    void DeleteBitmaps();
    void DeleteIcons();

    QImage GetBitmap(UINT id) const;
    QSize GetBitmapSize(UINT id) const;
    QPixmap GetIcon(UINT group, UINT sizeIndex) const;  // sizeIndex 0: 16 px, 1: 32 px, 2: 96 px
    // For drawing at a device pixel ratio (see SkinImages): the art that keeps a screen at scale
    // factor 2 from showing a blown-up picture.
    QImage GetBitmapAt(UINT id, qreal scale) const;
    QPixmap GetIconAt(UINT group, int size, qreal scale) const;
    QImage GetPicture(UINT id) const;                    // the carried PNG images 10015 and 10016
    QString GetString(UINT id) const;                    // string 20008; empty without the module

    // The library file the skin is loaded from; empty when it runs under another file name.
    QString GetModuleFile() const;
    static QString GetModulePath();
    static QSize FormatText(QString& text, const QPainter* dc, int width);
    static COLORREF Darker(COLORREF color, float factor);
    static COLORREF Lighter(COLORREF color, float factor);

private:
    SkinImages m_images;
};

}  // namespace MORVEL_NS
