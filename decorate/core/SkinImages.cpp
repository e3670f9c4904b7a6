/*
 * Loads a skin's bitmaps and icons from Qt resource paths into slots sized once from the layout.
 * Bitmaps are indexed by id minus firstBitmap, and icons are kept group-major with one slot per
 * size. If OwnModulePath returned empty, the loads do nothing and every getter returns null.
 * GetIconAt builds scaled icon art on demand and caches it per group and device-pixel size;
 * DeleteIcons empties that cache.
 */
#include "SkinImages.h"

#include "SkinModule.h"

#include <QtMath>

#include <algorithm>
#include <iterator>

namespace MORVEL_NS {

// The vectors read m_layout after it has been moved into, which works because m_layout is
// declared, and therefore initialised, before them.
SkinImages::SkinImages(SkinLayout layout)
    : m_layout(std::move(layout)),
      m_modulePath(OwnModulePath()),
      m_bitmaps(m_layout.bitmapCount),
      m_bitmaps2x(m_layout.bitmapCount),
      m_icons(m_layout.iconGroupCount * m_layout.iconSizes.size())
{
}

QString SkinImages::ResourcePath(const QString& kind, const QString& name) const
{
    return QStringLiteral(":/%1/%2/%3.png").arg(QLatin1String(m_layout.resourceFolder), kind, name);
}

void SkinImages::LoadBitmaps()
{
    // Emptied first so that an image missing from the resources does not keep a previously loaded
    // one.
    DeleteBitmaps();
    if (m_modulePath.isEmpty())
        return;
    for (UINT i = 0; i < m_layout.bitmapCount; ++i) {
        // For example, with firstBitmap 100 and i 3 the files are "103" and "103@2x".
        const QString name = QString::number(m_layout.firstBitmap + i);
        QImage image(ResourcePath(QStringLiteral("bitmap"), name));
        if (!image.isNull())
            m_bitmaps[i] = image.convertToFormat(QImage::Format_RGB32);
        QImage image2x(ResourcePath(QStringLiteral("bitmap"), name + QStringLiteral("@2x")));
        if (!image2x.isNull()) {
            m_bitmaps2x[i] = image2x.convertToFormat(QImage::Format_RGB32);
            // A ratio of 2 makes the double-size art draw at the same logical size as the plain
            // bitmap.
            m_bitmaps2x[i].setDevicePixelRatio(2.0);
        }
    }
}

void SkinImages::LoadIcons()
{
    DeleteIcons();
    if (m_modulePath.isEmpty())
        return;
    const size_t sizes = m_layout.iconSizes.size();
    for (UINT g = 0; g < m_layout.iconGroupCount; ++g) {
        for (size_t s = 0; s < sizes; ++s) {
            // For example, group 5 at size 16 is "5_16". With 3 sizes, group index 1 and size
            // index 2 land in slot 1*3+2 = 5.
            const QString name = QStringLiteral("%1_%2").arg(m_layout.firstIconGroup + g).arg(m_layout.iconSizes[s]);
            m_icons[g * sizes + s] = QPixmap(ResourcePath(QStringLiteral("icon"), name));
        }
    }
    m_iconsLoaded = true;
}

void SkinImages::DeleteBitmaps()
{
    for (QImage& image : m_bitmaps)
        image = QImage();
    for (QImage& image : m_bitmaps2x)
        image = QImage();
}

void SkinImages::DeleteIcons()
{
    for (QPixmap& icon : m_icons)
        icon = QPixmap();
    m_iconArt.clear();
    m_iconsLoaded = false;
}

QImage SkinImages::GetBitmap(UINT id) const
{
    if (id < m_layout.firstBitmap || id >= m_layout.firstBitmap + m_layout.bitmapCount)
        return {};
    return m_bitmaps[id - m_layout.firstBitmap];
}

QSize SkinImages::GetBitmapSize(UINT id) const
{
    const QImage image = GetBitmap(id);
    return image.isNull() ? QSize(0, 0) : image.size();
}

QPixmap SkinImages::GetIcon(UINT group, UINT sizeIndex) const
{
    if (group < m_layout.firstIconGroup || group >= m_layout.firstIconGroup + m_layout.iconGroupCount
        || sizeIndex >= m_layout.iconSizes.size())
        return {};
    return m_icons[(group - m_layout.firstIconGroup) * m_layout.iconSizes.size() + sizeIndex];
}

QImage SkinImages::GetBitmapAt(UINT id, qreal scale) const
{
    if (scale > 1.0) {
        if (id >= m_layout.firstBitmap && id < m_layout.firstBitmap + m_layout.bitmapCount
            && !m_bitmaps2x[id - m_layout.firstBitmap].isNull())
            return m_bitmaps2x[id - m_layout.firstBitmap];
    }
    return GetBitmap(id);
}

QPixmap SkinImages::GetIconAt(UINT group, int size, qreal scale) const
{
    // Every group is drawn at these sizes; the slots hold only some of them.
    static constexpr int kArtSizes[] = {16, 32, 48, 64, 96};
    if (!m_iconsLoaded || size <= 0 || group < m_layout.firstIconGroup
        || group >= m_layout.firstIconGroup + m_layout.iconGroupCount)
        return {};
    // Ratios below 1 count as 1. For example, size 16 at ratio 1.5 gives 24 device pixels.
    const int pixels = qCeil(size * std::max(scale, 1.0));
    // operator[] inserts a null pixmap on a miss, so art that failed to load is tried again on the
    // next call.
    QPixmap& cached = m_iconArt[{group, pixels}];
    if (!cached.isNull())
        return cached;
    // Picks the first art size not below the need: 24 needs the 32 art. Anything above 96 falls
    // back to the 96 art and is scaled up.
    const int* art = std::lower_bound(std::begin(kArtSizes), std::end(kArtSizes), pixels);
    if (art == std::end(kArtSizes))
        --art;
    QPixmap icon(ResourcePath(QStringLiteral("icon"), QStringLiteral("%1_%2").arg(group).arg(*art)));
    if (icon.isNull())
        return {};
    if (icon.width() != pixels)
        icon = icon.scaled(pixels, pixels, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    // 24 / 16 = 1.5, so the icon still covers 16 logical pixels.
    icon.setDevicePixelRatio(static_cast<qreal>(pixels) / size);
    cached = icon;
    return cached;
}

QImage SkinImages::GetPicture(UINT id) const
{
    if (m_modulePath.isEmpty())
        return {};
    return QImage(ResourcePath(QStringLiteral("picture"), QString::number(id)));
}

}  // namespace MORVEL_NS
