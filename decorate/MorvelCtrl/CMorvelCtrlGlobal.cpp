/*
 * Implements the process-wide skin store, created on the first call to TheMorvelCtrlGlobal. Fonts
 * are sized from the main window's vertical logical DPI and kept in m_madeFonts, so pointers
 * already handed out stay valid. The colour table is filled by the two reset methods. LoadOnce
 * loads the images a single time and registers ReleaseStore to free them when the application
 * object is destroyed. The remaining image, text and colour methods forward to SkinImages and
 * SkinTools.
 */
#include "CMorvelCtrlGlobal.h"

#include "MorvelMessage.h"
#include "SkinTools.h"

#include <QCoreApplication>
#include <QWidget>

namespace MORVEL_NS {

namespace {
// ResetDialogColors copies entries 0-4 and ResetListFrameColor copies entry 5; until one of them
// runs, the store's table is all zero.
constexpr COLORREF kDefaultColors[CMorvelCtrlGlobal::kColorCount] = {0xFF00FF, 0xFFFFFF, 0x333333,
                                                                      0x000000, 0xB2B2B2, 0xCCCCCC};

// Images go before the application does, not at library unload.
void ReleaseStore()
{
    TheMorvelCtrlGlobal().DeleteBitmaps();
    TheMorvelCtrlGlobal().DeleteIcons();
}
}  // namespace

CMorvelCtrlGlobal::CMorvelCtrlGlobal()
    : m_images(SkinLayout{"MorvelCtrl", kFirstBitmap, kBitmapCount, kFirstIconGroup, kIconGroupCount, {16, 32}})
{
}

CMorvelCtrlGlobal::~CMorvelCtrlGlobal() = default;

CMorvelCtrlGlobal& TheMorvelCtrlGlobal()
{
    static CMorvelCtrlGlobal store;
    return store;
}

QFont* CMorvelCtrlGlobal::SetFont(UINT slot, const QString& face, UINT points, int bold)
{
    if (slot >= kFontSlots)
        return nullptr;
    auto* mainWindow = qobject_cast<QWidget*>(GetMorvelMainWindow());
    if (!mainWindow)
        return nullptr;
    QFont wanted(face.left(31));
    wanted.setWeight(bold ? QFont::Bold : QFont::Normal);
    wanted.setItalic(false);
    // Points become pixels at the window's DPI: 9 points at 96 dpi gives 9 * 96 / 72 = 12 px. The
    // floor of 1 keeps a 0-point request a valid font.
    wanted.setPixelSize(std::max(1, qRound(points * mainWindow->logicalDpiY() / 72.0)));
    if (m_fonts[slot] && *m_fonts[slot] == wanted)
        return m_fonts[slot];
    // m_madeFonts never shrinks, so each differing request adds a font that lives until the store
    // is destroyed.
    m_madeFonts.push_back(std::make_unique<QFont>(wanted));
    m_fonts[slot] = m_madeFonts.back().get();
    return m_fonts[slot];
}

QFont* CMorvelCtrlGlobal::GetFont(UINT slot) const
{
    return slot < kFontSlots ? m_fonts[slot] : nullptr;
}

void CMorvelCtrlGlobal::DeleteFonts()
{
    for (QFont*& font : m_fonts)
        font = nullptr;
}

COLORREF CMorvelCtrlGlobal::GetRGB(UINT index) const
{
    return index < kColorCount ? m_colors[index] : 0;
}

void CMorvelCtrlGlobal::SetRGB(UINT index, COLORREF color)
{
    if (index < kColorCount)
        m_colors[index] = color;
}

void CMorvelCtrlGlobal::ResetDialogColors()
{
    for (UINT i = 0; i <= 4; ++i)
        m_colors[i] = kDefaultColors[i];
}

void CMorvelCtrlGlobal::ResetListFrameColor()
{
    m_colors[5] = kDefaultColors[5];
}

void CMorvelCtrlGlobal::LoadBitmaps() { m_images.LoadBitmaps(); }
void CMorvelCtrlGlobal::LoadIcons() { m_images.LoadIcons(); }
void CMorvelCtrlGlobal::DeleteBitmaps() { m_images.DeleteBitmaps(); }
void CMorvelCtrlGlobal::DeleteIcons() { m_images.DeleteIcons(); }

void CMorvelCtrlGlobal::LoadOnce()
{
    if (m_loaded)
        return;
    // The flag is set before loading, so any later call, including one made during the load,
    // returns at once.
    m_loaded = true;
    LoadBitmaps();
    LoadIcons();
    // Registered only on the first load; Qt calls post routines from the QCoreApplication
    // destructor.
    qAddPostRoutine(ReleaseStore);
}

QImage CMorvelCtrlGlobal::GetBitmap(UINT id) const { return m_images.GetBitmap(id); }
QSize CMorvelCtrlGlobal::GetBitmapSize(UINT id) const { return m_images.GetBitmapSize(id); }
QPixmap CMorvelCtrlGlobal::GetIcon(UINT group, UINT sizeIndex) const { return m_images.GetIcon(group, sizeIndex); }
QImage CMorvelCtrlGlobal::GetBitmapAt(UINT id, qreal scale) const { return m_images.GetBitmapAt(id, scale); }
QPixmap CMorvelCtrlGlobal::GetIconAt(UINT group, int size, qreal scale) const { return m_images.GetIconAt(group, size, scale); }
QImage CMorvelCtrlGlobal::GetPicture(UINT id) const { return m_images.GetPicture(id); }
QString CMorvelCtrlGlobal::GetModuleFile() const { return m_images.ModulePath(); }

QSize CMorvelCtrlGlobal::FormatText(QString& text, const QPainter* dc, int width)
{
    return FitTextToWidth(text, dc, width);
}

COLORREF CMorvelCtrlGlobal::Darker(COLORREF color, float factor) { return DarkerColor(color, factor); }
COLORREF CMorvelCtrlGlobal::Lighter(COLORREF color, float factor) { return LighterColor(color, factor); }

}  // namespace MORVEL_NS
