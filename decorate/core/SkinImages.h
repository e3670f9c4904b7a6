#pragma once
// The image slots of a skin store: bitmaps by id and icon groups at fixed sizes, loaded from
// the library's embedded skin only when the library was found under its own file name.
#include "MorvelTypes.h"

#include <QImage>
#include <QPixmap>
#include <QSize>
#include <QString>

#include <map>
#include <utility>
#include <vector>

namespace MORVEL_NS {

struct SkinLayout {
    const char* resourceFolder;  // ":/<folder>/bitmap/<id>.png", ":/<folder>/icon/<group>_<px>.png"
    UINT firstBitmap;
    UINT bitmapCount;
    UINT firstIconGroup;
    UINT iconGroupCount;
    std::vector<int> iconSizes;
};

class SkinImages {
public:
    explicit SkinImages(SkinLayout layout);
    SkinImages(const SkinImages&) = delete;
    SkinImages& operator=(const SkinImages&) = delete;

    void LoadBitmaps();
    void LoadIcons();
    void DeleteBitmaps();
    void DeleteIcons();

    QImage GetBitmap(UINT id) const;
    QSize GetBitmapSize(UINT id) const;
    QPixmap GetIcon(UINT group, UINT sizeIndex) const;
    // For drawing at a device pixel ratio: the bitmap's double-resolution art where the ratio
    // is above 1, its ratio set so that it keeps its size in logical pixels.
    QImage GetBitmapAt(UINT id, qreal scale) const;
    // The icon art for size x size logical pixels at the ratio: the art of exactly that many
    // device pixels where it exists, else the next larger art scaled down smoothly.
    QPixmap GetIconAt(UINT group, int size, qreal scale) const;
    // The embedded PNG images the skin carries beside its slots; null when the module is absent.
    QImage GetPicture(UINT id) const;

    const QString& ModulePath() const { return m_modulePath; }

private:
    QString ResourcePath(const QString& kind, const QString& name) const;

    SkinLayout m_layout;
    QString m_modulePath;
    std::vector<QImage> m_bitmaps;
    std::vector<QImage> m_bitmaps2x;
    std::vector<QPixmap> m_icons;  // group-major, one entry per size
    bool m_iconsLoaded = false;
    mutable std::map<std::pair<UINT, int>, QPixmap> m_iconArt;  // (group, device pixels)
};

}  // namespace MORVEL_NS
