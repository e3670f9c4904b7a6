#pragma once
// The list's skinned header: a light strip bitmap along the bottom of every column, a
// separator bitmap between columns, and the titles centred near the top.
#include "ColorRef.h"
#include "GdiRect.h"
#include "MorvelBuild.h"

#include <QFont>
#include <QHeaderView>

#include <optional>

namespace MORVEL_NS {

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
};

}  // namespace MORVEL_NS
