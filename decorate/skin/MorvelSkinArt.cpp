// Draws the skin of both controls builds into PNG files: the frame, close-button, button and
// header bitmaps, the icon groups at each size and the larger pictures. The build embeds the
// output in the libraries, so the art lives here as code.
#include <QColor>
#include <QDir>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <cstdio>
#include <functional>
#include <map>

namespace {

// Frame palette shared by the caption, side and bottom pieces. kFrameFill equals kCaptionBottom,
// so a caption gradient ends in the colour the frame bitmaps are filled with.
const QColor kBorder(0x6f, 0x87, 0xa6);
const QColor kHighlight(0xf4, 0xf7, 0xfc);
const QColor kCaptionTop(0xe4, 0xec, 0xf6);
const QColor kCaptionBottom(0xc3, 0xd3, 0xe8);
const QColor kFrameFill(0xc3, 0xd3, 0xe8);
const QColor kFrameLow(0xae, 0xc2, 0xdc);
const QColor kInner(0x95, 0xab, 0xc7);

using Painter = std::function<void(QPainter&, int, int)>;

// Creates the folder part of the path first, so each output subfolder exists before the write. A
// failed write is reported on stderr and returns false without stopping the caller.
bool Save(const QImage& image, const QString& path)
{
    QDir().mkpath(path.left(path.lastIndexOf(QLatin1Char('/'))));
    if (!image.save(path, "PNG")) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return false;
    }
    return true;
}

// A bitmap of w x h pixels, or the same picture drawn at twice the resolution for screens at
// scale factor 2 (saved as <id>@2x.png).
QImage Bitmap(int w, int h, const Painter& paint, int scale = 1)
{
    // Bitmaps carry no alpha, and each pixel a painter leaves untouched keeps kFrameFill. The
    // painter is scaled, so every painter works in logical w x h units; at scale 2 a 26 x 18
    // picture becomes 52 x 36 pixels.
    QImage image(w * scale, h * scale, QImage::Format_RGB32);
    image.fill(kFrameFill);
    QPainter p(&image);
    p.scale(scale, scale);
    paint(p, w, h);
    return image;
}

QImage Icon(int size, const Painter& paint)
{
    // Icons start fully transparent and are antialiased, unlike the bitmaps.
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // At size 48 the factor is 1.5, so the grid point (16, 16) lands at (24, 24); at size 16 the
    // factor is 0.5.
    p.scale(size / 32.0, size / 32.0);  // every icon is drawn on a 32-unit grid
    paint(p, 32, 32);
    return image;
}

// Paints the caption's vertical gradient over columns x to x+w-1 and all h rows. It then adds
// three one-pixel rows: the border at the top, a highlight below it and the inner colour on the
// last row.
void CaptionColumn(QPainter& p, int x, int w, int h)
{
    QLinearGradient fill(0, 0, 0, h);
    fill.setColorAt(0, kCaptionTop);
    fill.setColorAt(1, kCaptionBottom);
    p.fillRect(x, 0, w, h, fill);
    p.fillRect(x, 0, w, 1, kBorder);
    p.fillRect(x, 1, w, 1, kHighlight);
    p.fillRect(x, h - 1, w, 1, kInner);
}

// Same layout for the bottom frame, but with the inner line on the first row and the border on the
// last, so the bottom mirrors the caption's outer edge.
void BottomColumn(QPainter& p, int x, int w, int h)
{
    QLinearGradient fill(0, 0, 0, h);
    fill.setColorAt(0, kFrameFill);
    fill.setColorAt(1, kFrameLow);
    p.fillRect(x, 0, w, h, fill);
    p.fillRect(x, 0, w, 1, kInner);
    p.fillRect(x, h - 1, w, 1, kBorder);
}

void SideEdge(QPainter& p, int w, int h, bool left)
{
    // Colours each column by its distance from the outer edge, counted from the left for the left
    // edge and from the right otherwise. With w = 10 on the right edge, x = 9 is the border, x = 8
    // the highlight and x = 0 the inner colour; the other columns keep kFrameFill.
    for (int x = 0; x < w; ++x) {
        const int from = left ? x : w - 1 - x;
        QColor c = kFrameFill;
        if (from == 0)
            c = kBorder;
        else if (from == 1)
            c = kHighlight;
        else if (from == w - 1)
            c = kInner;
        p.fillRect(x, 0, 1, h, c);
    }
}

void CloseButton(QPainter& p, int w, int h, const QColor& face, const QColor& cross, int shift)
{
    // The background is a caption column 40 rows high, the caption bitmap's height. The 18 rows
    // that fit in the image therefore match the top of the caption, and the clipped rows,
    // including the inner line, fall outside.
    CaptionColumn(p, 0, w, 40);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    // The rect is offset by half a pixel and made one pixel smaller, so the one-pixel outline
    // falls on whole pixels inside the image.
    shape.addRoundedRect(QRectF(0.5, 0.5, w - 1, h - 1), 3, 3);
    p.fillPath(shape, face);
    p.setPen(QPen(kBorder, 1));
    p.drawPath(shape);
    p.setPen(QPen(cross, 2, Qt::SolidLine, Qt::RoundCap));
    // shift moves the cross down and right; 10001 passes 1, moving it one pixel each way.
    const QPointF c(w / 2.0 + shift, h / 2.0 + shift);
    p.drawLine(c + QPointF(-4, -4), c + QPointF(4, 4));
    p.drawLine(c + QPointF(-4, 4), c + QPointF(4, -4));
}

void ButtonBack(QPainter& p, int w, int h, const QColor& transparent)
{
    p.fillRect(0, 0, w, h, transparent);  // outside the rounded face
    // Antialiasing is off so every pixel is either the key colour or a face colour. Blended edge
    // pixels would match neither.
    p.setRenderHint(QPainter::Antialiasing, false);
    QPainterPath face;
    // The face stops at w-1 and h-1, so the outline's right and bottom edges stay inside the
    // image.
    face.addRoundedRect(QRectF(0, 0, w - 1, h - 1), 5, 5);
    QLinearGradient fill(0, 0, 0, h);
    fill.setColorAt(0, QColor(0xfd, 0xfe, 0xff));
    fill.setColorAt(1, QColor(0xdc, 0xe6, 0xf3));
    p.fillPath(face, fill);
    p.setPen(QColor(0x8d, 0xa3, 0xc0));
    p.drawPath(face);
}

void Circle(QPainter& p, const QColor& top, const QColor& bottom)
{
    // The gradient runs over the circle's own height, rows 2 to 30, so the top and bottom colours
    // meet the ends of the ellipse.
    QLinearGradient fill(0, 2, 0, 30);
    fill.setColorAt(0, top);
    fill.setColorAt(1, bottom);
    p.setPen(QPen(bottom.darker(130), 1.5));
    p.setBrush(fill);
    p.drawEllipse(QRectF(2, 2, 28, 28));
}

void NoIcon(QPainter& p, int, int)
{
    Circle(p, QColor(0xf2, 0x6d, 0x5f), QColor(0xc0, 0x2e, 0x24));
    p.setPen(QPen(Qt::white, 3.5, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(11, 11), QPointF(21, 21));
    p.drawLine(QPointF(11, 21), QPointF(21, 11));
}

void YesIcon(QPainter& p, int, int)
{
    Circle(p, QColor(0x7c, 0xd3, 0x6b), QColor(0x2f, 0x93, 0x2a));
    p.setPen(QPen(Qt::white, 3.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPolyline(QPolygonF({QPointF(9, 16.5), QPointF(14, 21.5), QPointF(23, 11)}));
}

void InfoIcon(QPainter& p, int, int)
{
    Circle(p, QColor(0x74, 0xb0, 0xf0), QColor(0x25, 0x63, 0xb8));
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawEllipse(QRectF(14, 7, 4, 4));
    p.drawRoundedRect(QRectF(14, 13, 4, 12), 1.5, 1.5);
}

void WarningIcon(QPainter& p, int, int)
{
    QLinearGradient fill(0, 3, 0, 29);
    fill.setColorAt(0, QColor(0xff, 0xd8, 0x5c));
    fill.setColorAt(1, QColor(0xe8, 0x9b, 0x12));
    p.setPen(QPen(QColor(0xb0, 0x70, 0x00), 1.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(fill);
    p.drawPolygon(QPolygonF({QPointF(16, 3), QPointF(30, 28), QPointF(2, 28)}));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x40, 0x2a, 0x00));
    p.drawRoundedRect(QRectF(14.5, 10, 3, 11), 1, 1);
    p.drawEllipse(QRectF(14.5, 22.5, 3, 3));
}

void ClockIcon(QPainter& p, int, int)
{
    p.setPen(QPen(QColor(0x2a, 0x5d, 0x9f), 2.5));
    p.setBrush(QColor(0xfa, 0xfc, 0xff));
    p.drawEllipse(QRectF(3, 3, 26, 26));
    p.setPen(QPen(QColor(0x2a, 0x5d, 0x9f), 2.5, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(16, 16), QPointF(16, 8));
    p.drawLine(QPointF(16, 16), QPointF(22, 19));
}

void CalendarIcon(QPainter& p, int, int)
{
    p.setPen(QPen(QColor(0x6a, 0x6a, 0x6a), 1.5));
    p.setBrush(Qt::white);
    p.drawRoundedRect(QRectF(3, 5, 26, 24), 3, 3);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xd9, 0x45, 0x3b));
    p.drawRect(QRectF(4, 6, 24, 7));
    p.setBrush(QColor(0x55, 0x6b, 0x88));
    // Twelve cells sit in three rows of four. The last column starts at 7 + 3 * 5.2 = 22.6 and
    // ends at 25.6, inside the page that ends at 28.
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 4; ++col)
            p.drawRect(QRectF(7 + col * 5.2, 15.5 + row * 4.2, 3, 2.6));
}

void Cylinder(QPainter& p, const QColor& light, const QColor& dark)
{
    // The horizontal gradient is dark at both sides and brightest at 35 % of the width.
    QLinearGradient body(4, 0, 28, 0);
    body.setColorAt(0, dark);
    body.setColorAt(0.35, light);
    body.setColorAt(1, dark);
    p.setPen(QPen(dark.darker(140), 1.2));
    p.setBrush(body);
    QPainterPath path;
    // The body outline runs down the left side, along the lower half of an ellipse centred at y =
    // 24 from its left point to its right one, up the right side, and closes along the top. The
    // top ellipse drawn next, centred at y = 8, covers that straight closing line.
    path.moveTo(4, 8);
    path.lineTo(4, 24);
    path.arcTo(QRectF(4, 19, 24, 10), 180, 180);
    path.lineTo(28, 8);
    path.closeSubpath();
    p.drawPath(path);
    p.setBrush(light.lighter(115));
    p.drawEllipse(QRectF(4, 3, 24, 10));
    p.setPen(QPen(dark.darker(120), 1));
    p.setBrush(Qt::NoBrush);
    // drawArc takes sixteenths of a degree, so 180 * 16 starts at the left point and sweeps the
    // lower half. The two arcs, centred at y = 16 and y = 21, mark bands on the body.
    p.drawArc(QRectF(4, 11, 24, 10), 180 * 16, 180 * 16);
    p.drawArc(QRectF(4, 16, 24, 10), 180 * 16, 180 * 16);
}

void CaptionActiveIcon(QPainter& p, int, int)
{
    Cylinder(p, QColor(0x5f, 0xb4, 0xf2), QColor(0x1c, 0x5c, 0xa8));
}

void CaptionInactiveIcon(QPainter& p, int, int)
{
    Cylinder(p, QColor(0xc8, 0xc8, 0xc8), QColor(0x80, 0x80, 0x80));
}

QImage Picture(int w, int h, const QColor& from, const QColor& to, bool page)
{
    QImage image(w, h, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // A diagonal gradient from the top-left to the bottom-right corner covers the whole image, so
    // no pixel keeps its uninitialised value.
    QLinearGradient fill(0, 0, w, h);
    fill.setColorAt(0, from);
    fill.setColorAt(1, to);
    p.fillRect(0, 0, w, h, fill);
    p.save();
    // The active cylinder icon is placed 6 % in and 12 % down, at 55 % of the shorter side. For
    // 700 x 600, a unit is 600 / 32 * 0.55 = 10.3125, so the 32-unit icon spans about 330 pixels.
    // save and restore keep this transform off the page drawn below.
    p.translate(w * 0.06, h * 0.12);
    const double unit = std::min(w, h) / 32.0 * 0.55;
    p.scale(unit, unit);
    CaptionActiveIcon(p, 32, 32);
    p.restore();
    if (!page)
        return image;
    // A page of ruled "text" lines in the lower part.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, 200));
    p.drawRoundedRect(QRectF(w * 0.06, h * 0.45, w * 0.88, h * 0.48), 10, 10);
    p.setBrush(QColor(0x7f, 0x96, 0xb2));
    for (int line = 0; line < 9; ++line) {
        const double width = (line % 3 == 2) ? 0.5 : 0.78;
        p.drawRoundedRect(QRectF(w * 0.1, h * (0.5 + line * 0.045), w * width, h * 0.018), 3, 3);
    }
    return image;
}

}  // namespace

int main(int argc, char** argv)
{
    // Exactly one argument, the output folder, is accepted. Anything else exits with 2, kept apart
    // from the 1 that marks a failed write.
    if (argc != 2) {
        std::fprintf(stderr, "usage: MorvelSkinArt <output folder>\n");
        return 2;
    }
    const QString out = QString::fromLocal8Bit(argv[1]);

    struct BitmapArt {
        int w;
        int h;
        Painter paint;
    };
    // Maps each bitmap id to its logical size and painter, and the ids become the file names. The
    // entries one pixel wide or high are strips whose single column or row holds the whole
    // pattern.
    const std::map<int, BitmapArt> bitmapArt = {
        {10000, {26, 18, [](QPainter& p, int w, int h) { CloseButton(p, w, h, QColor(0xdd, 0xe6, 0xf2), QColor(0x4a, 0x5d, 0x78), 0); }}},
        {10001, {26, 18, [](QPainter& p, int w, int h) { CloseButton(p, w, h, QColor(0xa8, 0x2f, 0x28), Qt::white, 1); }}},
        {10002, {26, 18, [](QPainter& p, int w, int h) { CloseButton(p, w, h, QColor(0xe2, 0x53, 0x48), Qt::white, 0); }}},
        {10003, {90, 27, [](QPainter& p, int w, int h) { ButtonBack(p, w, h, Qt::black); }}},
        {10004, {1, 40, [](QPainter& p, int w, int h) { CaptionColumn(p, 0, w, h); }}},
        {10005, {10, 40, [](QPainter& p, int w, int h) {
             // A caption end: the border goes on column 0, and the highlight on column 1 below the
             // top border row, meeting the highlight row that CaptionColumn puts on row 1.
             CaptionColumn(p, 0, w, h);
             p.fillRect(0, 0, 1, h, kBorder);
             p.fillRect(1, 1, 1, h - 1, kHighlight);
         }}},
        {10006, {10, 40, [](QPainter& p, int w, int h) {
             CaptionColumn(p, 0, w, h);
             // The other end only adds the border on its last column.
             p.fillRect(w - 1, 0, 1, h, kBorder);
         }}},
        {10007, {1, 17, [](QPainter& p, int w, int h) { BottomColumn(p, 0, w, h); }}},
        {10008, {10, 1, [](QPainter& p, int w, int h) { SideEdge(p, w, h, true); }}},
        {10009, {16, 17, [](QPainter& p, int w, int h) {
             // Bottom counterpart of 10005: the border on column 0 and the highlight on column 1,
             // from row 0 down to the row above the bottom border.
             BottomColumn(p, 0, w, h);
             p.fillRect(0, 0, 1, h, kBorder);
             p.fillRect(1, 0, 1, h - 1, kHighlight);
         }}},
        {10010, {10, 1, [](QPainter& p, int w, int h) { SideEdge(p, w, h, false); }}},
        {10011, {16, 17, [](QPainter& p, int w, int h) {
             BottomColumn(p, 0, w, h);
             // The right border goes on the last column. With w = 16 and h = 17, the grip's three
             // 2 x 2 squares sit at x = 11, 8 and 5 on row 12.
             p.fillRect(w - 1, 0, 1, h, kBorder);
             for (int i = 0; i < 3; ++i)  // a sizing grip
                 p.fillRect(w - 5 - 3 * i, h - 5, 2, 2, kBorder);
         }}},
        {10013, {1, 20, [](QPainter& p, int, int h) {
             // A one-pixel column that is light at both ends and darkest in the middle.
             QLinearGradient line(0, 0, 0, h);
             line.setColorAt(0, QColor(0xf5, 0xf5, 0xf5));
             line.setColorAt(0.5, QColor(0xa9, 0xb9, 0xcd));
             line.setColorAt(1, QColor(0xf5, 0xf5, 0xf5));
             p.fillRect(0, 0, 1, h, line);
         }}},
        {10014, {1, 10, [](QPainter& p, int, int h) {
             QLinearGradient strip(0, 0, 0, h);
             strip.setColorAt(0, QColor(0xec, 0xf1, 0xf8));
             strip.setColorAt(1, QColor(0xc9, 0xd6, 0xe7));
             p.fillRect(0, 0, 1, h, strip);
             // The last row ends the strip with the inner frame colour.
             p.fillRect(0, h - 1, 1, 1, kInner);
         }}},
    };
    std::map<int, QImage> bitmaps;
    std::map<int, QImage> bitmaps2x;
    // Each entry is drawn twice from the same painter, at scale 1 and scale 2, and both maps use
    // the same ids.
    for (const auto& [id, art] : bitmapArt) {
        bitmaps[id] = Bitmap(art.w, art.h, art.paint);
        bitmaps2x[id] = Bitmap(art.w, art.h, art.paint, 2);
    }
    const std::map<int, Painter> icons = {
        {20000, NoIcon},           {20001, InfoIcon},          {20002, WarningIcon}, {20003, ClockIcon},
        {20004, YesIcon},          {20005, CalendarIcon},      {20006, CaptionActiveIcon},
        {20007, CaptionInactiveIcon},
    };
    // The older build carries the same pictures under its own ids.
    const std::map<int, int> olderBitmaps = {
        {50000, 10005}, {50001, 10004}, {50002, 10006}, {50003, 10008}, {50004, 10009},
        {50005, 10007}, {50006, 10011}, {50007, 10010}, {50008, 10000}, {50009, 10001},
        {50010, 10002}, {50011, 10003}, {50012, 10014}, {50013, 10013},
    };
    const std::map<int, int> olderIcons = {
        {60000, 20001}, {60001, 20002}, {60002, 20000}, {60003, 20004},
        {60004, 20003}, {60005, 20005}, {60006, 20006}, {60007, 20007},
    };

    bool ok = true;
    const QString decorate = out + QStringLiteral("/MorvelDecorate");
    const QString older = out + QStringLiteral("/MorvelCtrl");
    // The output tree is <out>/MorvelDecorate and <out>/MorvelCtrl, each with bitmap, icon and
    // picture folders. ok &= keeps going after a failed write, so every file is tried and the exit
    // code still reports the failure.
    for (const auto& [id, image] : bitmaps) {
        ok &= Save(image, QStringLiteral("%1/bitmap/%2.png").arg(decorate).arg(id));
        ok &= Save(bitmaps2x.at(id), QStringLiteral("%1/bitmap/%2@2x.png").arg(decorate).arg(id));
    }
    // The older build's bitmaps are the images already drawn above, saved under its ids. at()
    // throws on a source id missing from bitmapArt.
    for (const auto& [id, source] : olderBitmaps) {
        ok &= Save(bitmaps.at(source), QStringLiteral("%1/bitmap/%2.png").arg(older).arg(id));
        ok &= Save(bitmaps2x.at(source), QStringLiteral("%1/bitmap/%2@2x.png").arg(older).arg(id));
    }
    // The older build's buttons take magenta as their transparent colour.
    const Painter magentaButton = [](QPainter& p, int w, int h) { ButtonBack(p, w, h, QColor(255, 0, 255)); };
    // These writes must come after the loop above, which first saved 50011 from 10003 with a black
    // key. They overwrite both of those files with the magenta version.
    ok &= Save(Bitmap(90, 27, magentaButton), older + QStringLiteral("/bitmap/50011.png"));
    ok &= Save(Bitmap(90, 27, magentaButton, 2), older + QStringLiteral("/bitmap/50011@2x.png"));
    // Each painter is drawn anew at every size rather than scaled from one image, and the files
    // are named <group>_<size>.png. The older icons reuse the same painters through their source
    // ids.
    for (int size : {16, 32, 48, 64, 96}) {
        for (const auto& [group, paint] : icons)
            ok &= Save(Icon(size, paint), QStringLiteral("%1/icon/%2_%3.png").arg(decorate).arg(group).arg(size));
        for (const auto& [group, source] : olderIcons)
            ok &= Save(Icon(size, icons.at(source)), QStringLiteral("%1/icon/%2_%3.png").arg(older).arg(group).arg(size));
    }
    const QColor sky(0xdf, 0xea, 0xf7), deep(0x8c, 0xa9, 0xcf), dusk(0xc9, 0xd4, 0xe4);
    // 10015 and 10016 share one picture with the gradient reversed, and only 16034 gets the page
    // of ruled lines.
    ok &= Save(Picture(700, 600, sky, deep, false), decorate + QStringLiteral("/picture/10015.png"));
    ok &= Save(Picture(700, 600, deep, sky, false), decorate + QStringLiteral("/picture/10016.png"));
    ok &= Save(Picture(260, 123, sky, deep, false), older + QStringLiteral("/picture/16030.png"));
    ok &= Save(Picture(700, 600, QColor(0xf7, 0xf9, 0xfc), dusk, true), older + QStringLiteral("/picture/16034.png"));
    ok &= Save(Picture(700, 600, dusk, sky, false), older + QStringLiteral("/picture/16035.png"));
    // Returns 0 when every write succeeded and 1 otherwise.
    return ok ? 0 : 1;
}
