#include "SkinImages.h"

#include "SkinModule.h"

namespace MORVEL_NS {

SkinImages::SkinImages(SkinLayout layout)
    : m_layout(std::move(layout)),
      m_modulePath(OwnModulePath()),
      m_bitmaps(m_layout.bitmapCount),
      m_icons(m_layout.iconGroupCount * m_layout.iconSizes.size())
{
}

QString SkinImages::ResourcePath(const QString& kind, const QString& name) const
{
    return QStringLiteral(":/%1/%2/%3.png").arg(QLatin1String(m_layout.resourceFolder), kind, name);
}

void SkinImages::LoadBitmaps()
{
    DeleteBitmaps();
    if (m_modulePath.isEmpty())
        return;
    for (UINT i = 0; i < m_layout.bitmapCount; ++i) {
        QImage image(ResourcePath(QStringLiteral("bitmap"), QString::number(m_layout.firstBitmap + i)));
        if (!image.isNull())
            m_bitmaps[i] = image.convertToFormat(QImage::Format_RGB32);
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
            const QString name = QStringLiteral("%1_%2").arg(m_layout.firstIconGroup + g).arg(m_layout.iconSizes[s]);
            m_icons[g * sizes + s] = QPixmap(ResourcePath(QStringLiteral("icon"), name));
        }
    }
}

void SkinImages::DeleteBitmaps()
{
    for (QImage& image : m_bitmaps)
        image = QImage();
}

void SkinImages::DeleteIcons()
{
    for (QPixmap& icon : m_icons)
        icon = QPixmap();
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

QImage SkinImages::GetPicture(UINT id) const
{
    if (m_modulePath.isEmpty())
        return {};
    return QImage(ResourcePath(QStringLiteral("picture"), QString::number(id)));
}

}  // namespace MORVEL_NS
