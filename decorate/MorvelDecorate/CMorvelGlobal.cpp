/*
 * Wraps one SkinImages store that holds the skin's bitmaps and icon groups, and forwards every
 * load, delete and lookup to it. The text-fitting, folder and colour helpers are static
 * pass-throughs to SkinTools and need no loaded skin. Lookups only find art after LoadBitmaps or
 * LoadIcons has run, and the Delete calls release what those loaded.
 */
#include "CMorvelGlobal.h"

#include "SkinModule.h"
#include "SkinTools.h"

namespace MORVEL_NS {

// The store gets the module name, the first id and count of each range, and the three icon sizes;
// GetIcon's sizeIndex picks among those sizes in this order.
CMorvelGlobal::CMorvelGlobal()
    : m_images(SkinLayout{"MorvelDecorate", kFirstBitmap, kBitmapCount, kFirstIconGroup, kIconGroupCount, {16, 32, 96}})
{
}

CMorvelGlobal::~CMorvelGlobal() = default;

void CMorvelGlobal::LoadBitmaps() { m_images.LoadBitmaps(); }
void CMorvelGlobal::LoadIcons() { m_images.LoadIcons(); }
void CMorvelGlobal::DeleteBitmaps() { m_images.DeleteBitmaps(); }
void CMorvelGlobal::DeleteIcons() { m_images.DeleteIcons(); }

QImage CMorvelGlobal::GetBitmap(UINT id) const { return m_images.GetBitmap(id); }
QSize CMorvelGlobal::GetBitmapSize(UINT id) const { return m_images.GetBitmapSize(id); }
QPixmap CMorvelGlobal::GetIcon(UINT group, UINT sizeIndex) const { return m_images.GetIcon(group, sizeIndex); }
QImage CMorvelGlobal::GetBitmapAt(UINT id, qreal scale) const { return m_images.GetBitmapAt(id, scale); }
QPixmap CMorvelGlobal::GetIconAt(UINT group, int size, qreal scale) const { return m_images.GetIconAt(group, size, scale); }
QImage CMorvelGlobal::GetPicture(UINT id) const { return m_images.GetPicture(id); }

QString CMorvelGlobal::GetString(UINT id) const
{
    // Only the empty-list text is known here, and only while the store has a module file. Any
    // other id, or the right id without a module, gives an empty string.
    if (id != kEmptyListText || m_images.ModulePath().isEmpty())
        return {};
    return QStringLiteral("There are no items to show in this view.");
}

QString CMorvelGlobal::GetModuleFile() const { return m_images.ModulePath(); }
QString CMorvelGlobal::GetModulePath() { return ProgramFolder(); }

QSize CMorvelGlobal::FormatText(QString& text, const QPainter* dc, int width)
{
    return FitTextToWidth(text, dc, width);
}

COLORREF CMorvelGlobal::Darker(COLORREF color, float factor) { return DarkerColor(color, factor); }
COLORREF CMorvelGlobal::Lighter(COLORREF color, float factor) { return LighterColor(color, factor); }

}  // namespace MORVEL_NS
