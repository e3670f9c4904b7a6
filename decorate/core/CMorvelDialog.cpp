/*
 * A QDialog that turns frameless when any skin piece loads and paints its own frame: edge and
 * corner bitmaps, a caption icon and title, and a close button whose image follows hover and
 * press. The pieces' sizes become the contents margins, so ClientRect is the area inside the
 * frame. Direct children are masked to that area whenever they move or resize or the dialog
 * repaints. A rounded-corner window mask is rebuilt on each size change. Pressing the frame hands
 * moving or sizing to the window system, with the dialog translucent until the move ends, and an
 * application-wide event filter swallows the keys that would close it.
 */
#include "CMorvelDialog.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QtMath>
#include <QVariant>
#include <QWindow>

#include <algorithm>
#include <iterator>

namespace MORVEL_NS {

namespace {
// Nine skin ids in the order the piece slots are indexed, with the close button last. RenderFrame
// draws slot p from kPieceSource[p], except the close slot, which follows m_closeImage.
constexpr UINT kPieceSource[] = {skin::TopLeft,    skin::TopEdge,    skin::TopRight,
                                 skin::LeftEdge,   skin::BottomLeft, skin::BottomEdge,
                                 skin::RightEdge,  skin::BottomRight, skin::CloseNormal};
// The window's opacity while it is being moved or sized: 176 out of 255.
constexpr double kMoveOpacity = 176.0 / 255.0;
constexpr int kCornerCut = 7;

// A skinned dialog keeps Escape, Enter and Alt+F4 from closing it; one that fell back to the
// system's frame lets Escape and Alt+F4 close it, as any window.
bool IsSwallowedKey(const QKeyEvent& key, bool skinned)
{
    // Alt+F4 and Escape are swallowed only while skinned. Return and Enter are swallowed in both
    // cases, so neither reaches the dialog or its children.
    if (key.key() == Qt::Key_F4 && (key.modifiers() & Qt::AltModifier))
        return skinned;
    if (key.key() == Qt::Key_Escape)
        return skinned;
    return key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter;
}

// What a child's mask was made of: the mask the child chose itself, and the mask the dialog
// gave it, cut from that one to the client area.
constexpr const char* kOwnMask = "morvelOwnMask";
constexpr const char* kGivenMask = "morvelGivenMask";

// The mask the child chose itself: its current one, unless that is still the one it was given.
QRegion OwnMask(const QWidget* child)
{
    // If the child still has the mask the dialog gave it, its own mask is the stored one. If the
    // child has since set another mask, that new one is its own.
    const QVariant given = child->property(kGivenMask);
    if (given.isValid() && given.value<QRegion>() == child->mask())
        return child->property(kOwnMask).value<QRegion>();
    return child->mask();
}
}  // namespace

CMorvelDialog::CMorvelDialog(QWidget* parent) : QDialog(parent)
{
    setMouseTracking(true);
    // The filter is installed on the whole application, so it sees events for this dialog and its
    // children before they are handled.
    qApp->installEventFilter(this);
    OnCreate();
}

CMorvelDialog::CMorvelDialog(UINT templateId, QWidget* parent)
    : QDialog(parent), m_templateId(templateId)
{
    setMouseTracking(true);
    // Only this constructor loads the skin before OnCreate reads the pieces. The parent-only one
    // skips LoadForDialog and sets no brush.
    m_skin.LoadForDialog();
    m_brush = QBrush(ToQColor(DialogClientColor()));
    qApp->installEventFilter(this);
    OnCreate();
}

CMorvelDialog::~CMorvelDialog() = default;

void CMorvelDialog::OnCreate()
{
    for (int i = 0; i < kPieceCount; ++i) {
        // Pieces and their sizes are cached once here. ShowCloseImage later replaces the close
        // slot's image, while its size stays that of CloseNormal.
        m_piece[i] = Skin().GetBitmap(kPieceSource[i]);
        m_pieceSize[i] = Skin().GetBitmapSize(kPieceSource[i]);
    }
    m_captionGroup = skin::CaptionActive;
    m_captionColor = CaptionColor(true);
    // Without its skin the dialog keeps the system's frame, which moves and closes it.
    m_skinned = std::any_of(std::begin(m_piece), std::end(m_piece), [](const QImage& piece) { return !piece.isNull(); });
    setWindowFlag(Qt::FramelessWindowHint, m_skinned);
    if constexpr (kOlderBuild) {
        QPalette buttons = palette();
        buttons.setBrush(QPalette::Button, m_brush);
        setPalette(buttons);
    }
    // A system move whose end never reached the window ends once no button is held.
    m_systemMoveCheck.setInterval(100);
    // Polls every 100 ms while a system move runs. mousePressEvent starts it and EndSystemMove
    // stops it.
    QObject::connect(&m_systemMoveCheck, &QTimer::timeout, this, [this] {
        if (QGuiApplication::mouseButtons() == Qt::NoButton)
            EndSystemMove();
    });
    UpdateMargins();
}

void CMorvelDialog::SetCaptionStyle(bool caption)
{
    m_caption = caption;
    UpdateMargins();
    OnSize();
    update();
}

void CMorvelDialog::UpdateMargins()
{
    // Without a drawn frame the whole widget is client area. With one, a 4 px left edge and a 34
    // px top edge, for example, lay children out from 4,34.
    if (!DrawsFrame())
        setContentsMargins(0, 0, 0, 0);
    else
        setContentsMargins(m_pieceSize[kLeftEdge].width(), m_pieceSize[kTopEdge].height(),
                           m_pieceSize[kRightEdge].width(), m_pieceSize[kBottomEdge].height());
    ClipChildrenToClient();
}

void CMorvelDialog::ClipToClient(QWidget* child) const
{
    if (child->isWindow())
        return;
    const QRegion own = OwnMask(child);
    const QRect client = ClientRect().ToQRect();
    const QRect geometry = child->geometry();
    QRegion wanted = own;
    // A child wholly inside the client area, or any child while no frame is drawn, keeps only the
    // mask it chose.
    if (DrawsFrame() && !client.contains(geometry)) {
        const QRegion inside(client.intersected(geometry).translated(-geometry.topLeft()));
        wanted = own.isEmpty() ? inside : own.intersected(inside);
        // An empty mask would show the whole child: one wholly outside keeps a pixel outside itself.
        if (wanted.isEmpty())
            wanted = QRegion(-1, -1, 1, 1);
    }
    // Both masks are remembered so that OwnMask can tell next time whether the child replaced the
    // given mask.
    child->setProperty(kOwnMask, QVariant::fromValue(own));
    child->setProperty(kGivenMask, QVariant::fromValue(wanted));
    // Skipping an unchanged mask matters because this runs on each dialog paint, and setting a
    // mask asks for another repaint.
    if (wanted == child->mask())
        return;
    if (wanted.isEmpty())
        child->clearMask();
    else
        child->setMask(wanted);
}

void CMorvelDialog::ClipChildrenToClient() const
{
    for (QWidget* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        ClipToClient(child);
}

GdiRect CMorvelDialog::ClientRect() const
{
    return GdiRect::FromQRect(contentsRect());
}

bool CMorvelDialog::PlaceControl(QWidget* control, int x, int y, int width, int height) const
{
    if (!control)
        return false;
    const GdiRect client = ClientRect();
    // x and y are relative to the client area; a client starting at 4,34 with x 10 and y 5 places
    // the control at 14,39.
    control->setGeometry(client.left + x, client.top + y, width, height);
    return true;
}

GdiRect CMorvelDialog::CloseButtonRect() const
{
    const int top = (isMaximized() && !isMinimized()) ? kCloseTopWhenMaximised : 0;
    const QSize close = m_pieceSize[kClose];
    // The close button sits 10 px in from the right edge; a 400 px wide dialog and a 30 px wide
    // image give left 360 and right 390.
    const int left = width() - close.width() - 10;
    return {left, top, left + close.width(), top + close.height()};
}

#if !MORVEL_OLDER_BUILD
void CMorvelDialog::SetCtlColor(COLORREF color)
{
    m_brush = QBrush(ToQColor(color));
    repaint();
}
#endif

void CMorvelDialog::DrawFrame()
{
    if (DrawsFrame())
        repaint();
}

QImage CMorvelDialog::RenderFrame() const
{
    const int w = width();
    const int h = height();
    // Painted at the screen's pixel ratio from art of that resolution, so nothing is blown up.
    const qreal scale = devicePixelRatioF();
    // The canvas has the physical pixel size; a 300 by 200 dialog at scale 1.5 gives 450 by 300,
    // drawn back at 300 by 200 logical pixels.
    QImage canvas(qCeil(w * scale), qCeil(h * scale), QImage::Format_RGB32);
    canvas.setDevicePixelRatio(scale);
    canvas.fill(Qt::black);
    QPainter dc(&canvas);
    dc.setRenderHint(QPainter::SmoothPixmapTransform);
    auto size = [this](Piece p) { return m_pieceSize[p]; };
    // Skips a piece that did not load, or whose stretched size comes out zero or negative, as on a
    // dialog narrower than its corners.
    auto put = [&](Piece p, int x, int y, int cw, int ch) {
        if (m_piece[p].isNull() || cw <= 0 || ch <= 0)
            return;
        // Each piece is fetched again at the canvas scale; the cached image only tells whether it
        // loaded.
        const UINT id = p == kClose ? m_closeImage : kPieceSource[p];
        dc.drawImage(QRect(x, y, cw, ch), m_skin.Get().GetBitmapAt(id, scale));
    };
    put(kTopLeft, 0, 0, size(kTopLeft).width(), size(kTopLeft).height());
    // The top edge stretches between the two top corners, and the side edges between the top
    // corners and the bottom pieces.
    put(kTopEdge, size(kTopLeft).width(), 0, w - size(kTopRight).width() - size(kTopLeft).width(),
        size(kTopEdge).height());
    put(kTopRight, w - size(kTopRight).width(), 0, size(kTopRight).width(), size(kTopRight).height());
    put(kLeftEdge, 0, size(kTopLeft).height(), size(kLeftEdge).width(),
        h - size(kBottomEdge).height() - size(kTopLeft).height());
    put(kBottomLeft, 0, h - size(kBottomEdge).height(), size(kBottomLeft).width(), size(kBottomLeft).height());
    put(kBottomEdge, size(kBottomLeft).width(), h - size(kBottomEdge).height(),
        w - size(kLeftEdge).width() - size(kRightEdge).width(), size(kBottomEdge).height());
    put(kRightEdge, w - size(kRightEdge).width(), size(kTopRight).height(), size(kRightEdge).width(),
        h - size(kBottomRight).height() - size(kTopRight).height());
    put(kBottomRight, w - size(kBottomRight).width(), h - size(kBottomRight).height(), size(kBottomRight).width(),
        size(kBottomRight).height());
    const QPixmap captionIcon = m_skin.Get().GetIconAt(m_captionGroup, 32, scale);
    if (!captionIcon.isNull())
        dc.drawPixmap(QRect(10, 2, 32, 32), captionIcon);
    const GdiRect close = CloseButtonRect();
    put(kClose, close.left, close.top, size(kClose).width(), size(kClose).height());

    const QFont captionFont = font();
    dc.setFont(captionFont);
    dc.setPen(ToQColor(m_captionColor));
    const QFontMetrics metrics(captionFont);
    if (isMinimized()) {
        QString title = windowTitle();
        // A minimised title keeps four characters: "Settings" becomes "Sett...".
        if (title.size() > 4)
            title = title.left(4) + QStringLiteral("...");
        dc.drawText(QPoint(30, (h - metrics.height()) / 2 + metrics.ascent()), title);
    } else {
        dc.drawText(QPoint(50, 10 + metrics.ascent()), windowTitle());
    }
    return canvas;
}

void CMorvelDialog::OnPaint(QPainter& painter)
{
    painter.fillRect(ClientRect().ToQRect(), ToQColor(DialogClientColor()));
}

void CMorvelDialog::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    if (DrawsFrame()) {
        QRegion frame(rect());
        frame -= ClientRect().ToQRect();
        painter.setClipRegion(frame);
        // The frame image is drawn only outside the client rect; OnPaint paints the client area.
        painter.drawImage(0, 0, RenderFrame());
        painter.setClipping(false);
    }
    OnPaint(painter);
}

void CMorvelDialog::OnActivate(bool active)
{
    if (!DrawsFrame())
        return;
    m_captionColor = CaptionColor(active);
    m_captionGroup = active ? skin::CaptionActive : skin::CaptionInactive;
    DrawFrame();
}

void CMorvelDialog::changeEvent(QEvent* event)
{
    QDialog::changeEvent(event);
    if (event->type() == QEvent::ActivationChange)
        OnActivate(isActiveWindow());
    else if (event->type() == QEvent::WindowStateChange) {
        OnSize();
        update();
    }
}

QRegion CMorvelDialog::WindowRegion() const
{
    // The corner cuts follow the outline's own edges, so a maximised window keeps round corners.
    GdiRect outline{0, 0, width(), height()};
    // When maximised, the outline shrinks 4 px on each side and the corners are cut from that
    // smaller rectangle.
    if (isMaximized())
        outline.Deflate(4, 4);
    QRegion region(outline.ToQRect());
    const int x0 = outline.left, y0 = outline.top, x1 = outline.right, y1 = outline.bottom;
    const int c = kCornerCut;
    const GdiRect squares[] = {{x0, y0, x0 + c, y0 + c}, {x1 - c, y0, x1, y0 + c},
                               {x0, y1 - c, x0 + c, y1}, {x1 - c, y1 - c, x1, y1}};
    const GdiRect ellipses[] = {{x0, y0, x0 + 2 * c, y0 + 2 * c}, {x1 - 2 * c, y0, x1, y0 + 2 * c},
                                {x0, y1 - 2 * c, x0 + 2 * c, y1}, {x1 - 2 * c, y1 - 2 * c, x1, y1}};
    for (int i = 0; i < 4; ++i) {
        // Each corner removes its square minus its ellipse. With c = 7 the ellipse spans 14 px, so
        // the part of the 7 px corner square outside a circle of radius 7 is cut away.
        const QRegion outside =
            QRegion(squares[i].ToQRect()).subtracted(QRegion(ellipses[i].ToQRect(), QRegion::Ellipse));
        region -= outside;
    }
    return region;
}

void CMorvelDialog::OnSize()
{
    if (!DrawsFrame()) {
        clearMask();
        return;
    }
    m_region = WindowRegion();
    setMask(m_region);
}

void CMorvelDialog::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    OnSize();
    ClipChildrenToClient();
}

void CMorvelDialog::OnEnterSizeMove()
{
    if (!m_translucentMove) {
        m_translucentMove = true;
        setWindowOpacity(kMoveOpacity);
        update();
    }
    m_trackingLeave = false;
}

void CMorvelDialog::OnExitSizeMove()
{
    if (m_translucentMove) {
        m_translucentMove = false;
        setWindowOpacity(1.0);
        update();
    }
    m_trackingLeave = false;
}

bool CMorvelDialog::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if ((type == QEvent::Move || type == QEvent::Resize || type == QEvent::Show || type == QEvent::ParentChange) &&
        watched->parent() == this &&
        watched->isWidgetType())
        ClipToClient(static_cast<QWidget*>(watched));
    // A child may set a mask of its own at any time, which no event tells: it is cut to the client
    // area before the dialog and its children are drawn.
    if ((type == QEvent::UpdateRequest || type == QEvent::Paint) && watched == this)
        ClipChildrenToClient();
    // Keys are caught before any child sees them, as the dialog's own keys.
    if (event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride) {
        auto* widget = qobject_cast<QWidget*>(watched);
        // Keys are judged for any widget in this dialog's window. A swallowed ShortcutOverride is
        // accepted but not consumed, which keeps shortcuts from taking the key, and the key press
        // that follows is then consumed.
        if (widget && widget->window() == this && IsSwallowedKey(*static_cast<QKeyEvent*>(event), m_skinned)) {
            event->accept();
            return event->type() == QEvent::KeyPress;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void CMorvelDialog::closeEvent(QCloseEvent* event)
{
    // A close request from the window system (Alt+F4 there) is ignored while the dialog draws
    // its own frame; the frame's close button and the program's commands close it.
    if (event->spontaneous() && m_skinned) {
        // spontaneous() is true only for a close that came from the window system; a close() from
        // the program is not spontaneous and passes through.
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

bool CMorvelDialog::IsNonClient(QPoint pos) const
{
    return rect().contains(pos) && !ClientRect().Contains(pos.x(), pos.y());
}

void CMorvelDialog::ShowCloseImage(UINT id)
{
    m_closeImage = id;
    m_piece[kClose] = Skin().GetBitmap(id);
}

void CMorvelDialog::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint pos = event->position().toPoint();
    if (event->buttons() == Qt::NoButton)
        EndSystemMove();  // the window system keeps the release of its move to itself
    // While the dialog drags itself, the window follows the cursor, keeping the offset taken at
    // the press.
    if (m_dragging) {
        move(event->globalPosition().toPoint() - m_dragOffset);
        return;
    }
    if (!DrawsFrame())
        return QDialog::mouseMoveEvent(event);
    if (!IsNonClient(pos)) {
        if (m_trackingLeave)
            OnNcMouseLeave();
        return QDialog::mouseMoveEvent(event);
    }
    m_trackingLeave = true;
    // While the close button is held, hover changes are not shown, so the pressed image stays.
    if (!m_closePressed) {
        ShowCloseImage(CloseButtonRect().Contains(pos.x(), pos.y()) ? skin::CloseHover : skin::CloseNormal);
        DrawFrame();
    }
}

void CMorvelDialog::mousePressEvent(QMouseEvent* event)
{
    const QPoint pos = event->position().toPoint();
    if (!DrawsFrame() || event->button() != Qt::LeftButton || !IsNonClient(pos))
        return QDialog::mousePressEvent(event);
    if (CloseButtonRect().Contains(pos.x(), pos.y())) {
        // Grabbing the mouse makes the release arrive here even if it happens outside the dialog.
        grabMouse();
        m_closePressed = true;
        ShowCloseImage(skin::ClosePressed);
        DrawFrame();
        return;
    }
    m_closePressed = false;
    if (isMaximized())
        return;
    OnEnterSizeMove();
    // The window system moves (or, on a sizable dialog's edges, sizes) the window: that works
    // where a program may not place its own windows and gives the system's snapping. Only
    // without that does the dialog follow the mouse itself.
    const Qt::Edges edges = IsSizable() ? FrameEdgesAt(pos) : Qt::Edges();
    if (StartSystemMoveResize(edges)) {
        m_systemMove = true;
        m_systemMoveCheck.start();
        return;
    }
    // If the system refused a resize, the dialog does not size itself; it only leaves the
    // translucent state.
    if (edges) {
        OnExitSizeMove();
        return;
    }
    m_dragging = true;
    // The offset is taken from the frame's top-left, matching move(), which places the frame.
    m_dragOffset = event->globalPosition().toPoint() - frameGeometry().topLeft();
}

bool CMorvelDialog::StartSystemMoveResize(Qt::Edges edges)
{
    QWindow* window = windowHandle();
    if (!window)
        return false;
    return edges ? window->startSystemResize(edges) : window->startSystemMove();
}

bool CMorvelDialog::IsSizable() const
{
    // A dialog of fixed size (equal minimum and maximum) is only moved, never resized from its
    // edges.
    return minimumSize() != maximumSize();
}

Qt::Edges CMorvelDialog::FrameEdgesAt(QPoint pos) const
{
    Qt::Edges edges;
    // No top edge is reported, so a press on the caption strip always moves the window. With a 4
    // px left piece, for example, a press at x 2 sizes from the left edge.
    if (pos.x() < m_pieceSize[kLeftEdge].width())
        edges |= Qt::LeftEdge;
    if (pos.x() >= width() - m_pieceSize[kRightEdge].width())
        edges |= Qt::RightEdge;
    if (pos.y() >= height() - m_pieceSize[kBottomEdge].height())
        edges |= Qt::BottomEdge;
    return edges;
}

void CMorvelDialog::EndSystemMove()
{
    if (!m_systemMove)
        return;
    m_systemMove = false;
    m_systemMoveCheck.stop();
    OnExitSizeMove();
}

void CMorvelDialog::mouseReleaseEvent(QMouseEvent* event)
{
    EndSystemMove();
    if (m_dragging) {
        m_dragging = false;
        OnExitSizeMove();
        return;
    }
    if (!DrawsFrame() || event->button() != Qt::LeftButton)
        return QDialog::mouseReleaseEvent(event);
    const QPoint pos = event->position().toPoint();
    // Releasing inside the close button closes the dialog only if the press also started there;
    // releasing elsewhere just restores the normal image.
    const bool inside = CloseButtonRect().Contains(pos.x(), pos.y());
    if (m_closePressed)
        releaseMouse();
    if (!inside) {
        ShowCloseImage(skin::CloseNormal);
        DrawFrame();
    } else if (m_closePressed) {
        // Queued so that close runs after this event handler returns, not during it.
        QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
        ShowCloseImage(skin::CloseNormal);
    }
    m_closePressed = false;
}

void CMorvelDialog::enterEvent(QEnterEvent* event)
{
    QDialog::enterEvent(event);
    if (QGuiApplication::mouseButtons() == Qt::NoButton)
        EndSystemMove();
}

void CMorvelDialog::leaveEvent(QEvent* event)
{
    QDialog::leaveEvent(event);
    OnNcMouseLeave();
}

void CMorvelDialog::OnNcMouseLeave()
{
    if (!DrawsFrame())
        return;
    m_trackingLeave = false;
    if (!m_closePressed) {
        ShowCloseImage(skin::CloseNormal);
        DrawFrame();
    }
}

}  // namespace MORVEL_NS
