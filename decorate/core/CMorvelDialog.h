#pragma once
// Frameless dialog that paints its own frame from the skin: nine pieces, the caption icon and
// text, and a close button with normal, mouse-over and pressed images. The corners are rounded,
// the window is translucent while it is dragged, and Escape, Enter and Alt+F4 never close it.
//
// The frame lies inside the widget: ClientRect() is the area children belong to (the layout
// margins are set to it; PlaceControl positions a child in client coordinates). A child reaching
// past it is shown only inside it.
#include "ColorRef.h"
#include "GdiRect.h"
#include "MorvelBuild.h"

#include <QBrush>
#include <QDialog>
#include <QImage>
#include <QPixmap>
#include <QPoint>
#include <QRegion>
#include <QTimer>

namespace MORVEL_NS {

class MORVEL_EXPORT CMorvelDialog : public QDialog {
public:
    explicit CMorvelDialog(QWidget* parent = nullptr);  // the skin is not loaded
    CMorvelDialog(UINT templateId, QWidget* parent);
    ~CMorvelDialog() override;

    UINT TemplateId() const { return m_templateId; }

    // Repaints the whole frame.
    void DrawFrame();
#if !MORVEL_OLDER_BUILD
    // Replaces the background brush and repaints.
    void SetCtlColor(COLORREF color);
#endif
    QBrush BackgroundBrush() const { return m_brush; }

    // The caption style: without it there is no frame, no region and no close-button handling.
    void SetCaptionStyle(bool caption);
    bool HasCaption() const { return m_caption; }
    // Whether the skin's frame is drawn: the caption style is on and the skin was found. A dialog
    // whose skin is missing has the system's frame instead.
    bool DrawsFrame() const { return m_caption && m_skinned; }
    bool HasSkin() const { return m_skinned; }

    // Where the frame ends and the children's area begins, in widget coordinates.
    GdiRect ClientRect() const;
    // Moves a child to (x, y, width, height) in client coordinates, as the templates place them;
    // false without a control.
    bool PlaceControl(QWidget* control, int x, int y, int width, int height) const;
    // The close button's place, in widget coordinates, where it is drawn.
    GdiRect CloseButtonRect() const;

protected:
    enum Piece { kTopLeft, kTopEdge, kTopRight, kLeftEdge, kBottomLeft, kBottomEdge, kRightEdge, kBottomRight,
                 kClose, kPieceCount };

    void OnCreate();
    void OnActivate(bool active);
    void OnPaint(QPainter& painter);
    void OnSize();
    void OnEnterSizeMove();
    void OnExitSizeMove();

    // Hands the window to the window system to move (no edges) or size; false where it cannot.
    virtual bool StartSystemMoveResize(Qt::Edges edges);
    bool IsSizable() const;
    // The frame edges under a point, for sizing.
    Qt::Edges FrameEdgesAt(QPoint pos) const;
    bool IsSystemMoving() const { return m_systemMove; }

    QImage RenderFrame() const;
    QRegion WindowRegion() const;
    UINT CloseImage() const { return m_closeImage; }
    bool IsTranslucent() const { return m_translucentMove; }
    SkinStore& Skin() { return m_skin.Get(); }

    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void ShowCloseImage(UINT id);
    void OnNcMouseLeave();
    void EndSystemMove();
    void UpdateMargins();
    bool IsNonClient(QPoint pos) const;
    // Cuts a child to the client area, so that one placed past it never paints over the frame.
    void ClipToClient(QWidget* child) const;
    void ClipChildrenToClient() const;

    UINT m_templateId = 0;
    EmbeddedSkin m_skin;
    QRegion m_region;
    QBrush m_brush;
    bool m_closePressed = false;
    bool m_trackingLeave = false;
    bool m_translucentMove = false;
    bool m_caption = true;
    bool m_skinned = false;
    COLORREF m_captionColor = 0;
    QSize m_pieceSize[kPieceCount];
    QImage m_piece[kPieceCount];
    UINT m_closeImage = skin::CloseNormal;
    UINT m_captionGroup = 0;
    QPoint m_dragOffset;
    bool m_dragging = false;
    bool m_systemMove = false;
    QTimer m_systemMoveCheck;
};

}  // namespace MORVEL_NS
