#pragma once
// The list's skinned header: a light strip bitmap along the bottom of every column, a
// separator bitmap between columns, and the titles centred near the top.
#include "ColorRef.h"
#include "GdiRect.h"
#include "MorvelBuild.h"

#include <QFont>
#include <QHeaderView>
#include <QList>
#include <QMap>
#include <QPixmap>

#include <optional>

namespace MORVEL_NS {

enum HeaderItemFormat : int { HDF_IMAGE = 0x0800, HDF_BITMAP = 0x2000, HDF_OWNERDRAW = 0x8000 };

// What a header item shows beside its title: an image of the header's image list and a bitmap.
struct HeaderItem {
    int format = 0;  // HDF_IMAGE, HDF_BITMAP, HDF_OWNERDRAW
    int image = 0;
    QPixmap bitmap;
};

#if MORVEL_OLDER_BUILD
#define MORVEL_HEADER_EXPORT MORVEL_EXPORT
#else
#define MORVEL_HEADER_EXPORT
#endif

class MORVEL_HEADER_EXPORT CMorvelHeader : public QHeaderView {
public:
    explicit CMorvelHeader(QWidget* parent = nullptr);
    ~CMorvelHeader() override;

    // Header height in pixels; 0 hides the header, a negative value keeps the default.
    void SetHeight(int height);
    int GetHeight() const { return m_height; }
    int GetSpacing() const { return m_spacing; }
    void SetFont(const QFont& font);
    void SetTextColor(COLORREF color);
    // The images items refer to; image 0's size becomes the size they are drawn at. (Programs
    // reach these through the list's GetHeaderCtrl in both builds.)
    MORVEL_EXPORT void SetImageList(const QList<QPixmap>& images);
    // False for a column that does not exist.
    MORVEL_EXPORT bool SetItem(int column, const HeaderItem& item);
    MORVEL_EXPORT HeaderItem GetItem(int column) const;

    QSize sizeHint() const override;

protected:
    virtual void DrawItem(QPainter& dc, const GdiRect& rect, int logicalIndex);
    virtual QFont TextFont() const;
    virtual COLORREF FillColor() const;

    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

    SkinStore& Skin() { return m_skin.Get(); }
    const SkinStore& Skin() const { return m_skin.Get(); }

    EmbeddedSkin m_skin;
    int m_spacing = 6;
    int m_imageWidth = 0;
    int m_imageHeight = 0;
    int m_marginLeft = 8;
    int m_marginRight = 8;
    bool m_tracking = false;
    COLORREF m_textColor = 0x000000;
    int m_height = 30;
    std::optional<QFont> m_font;
    QList<QPixmap> m_imageList;
    QMap<int, HeaderItem> m_items;
};

}  // namespace MORVEL_NS
