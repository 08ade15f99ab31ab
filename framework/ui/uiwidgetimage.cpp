// UIWidget image: its picture, the style keys that place and tint it, and its drawing as a
// nine-slice frame, a crop to the drawn aspect ratio, tiles or one stretched rectangle.
#include <framework/ui/uiwidget.h>


#include <framework/graphics/painter.h>
#include <framework/graphics/texture.h>
#include <framework/graphics/texturemanager.h>
#include <framework/qzml/qzmlnode.h>
#include <framework/stdext/string.h>
#include <framework/ui/uistylekeys.h>

namespace {

using uistyle::KeyTable;
using uistyle::with;

// Loads a widget's picture from style keys or by path and draws it from cached texture
// coordinates. The key table maps style tags to setters, and parseImageStyle runs a node through
// it. drawImage rebuilds the coordinate buffer only when the screen rect has changed or the
// recache flag is set, so a change to the picture's placement must set that flag to show up.
const KeyTable& imageStyleKeys()
{
    // Built on the first call and shared by all widgets afterwards.
    static const KeyTable keys = {
        {"image-source",
         [](UIWidget& w, const QZMLNode& n) {
             // The path is resolved against the node's source, so a style can name images relative
             // to its own file.
             w.setImageSource(stdext::resolve_path(n.value<std::string>(), n.source()));
         }},
        {"image-offset-x", with(&UIWidget::setImageOffsetX)},
        {"image-offset-y", with(&UIWidget::setImageOffsetY)},
        {"image-offset", with(&UIWidget::setImageOffset)},
        {"image-width", with(&UIWidget::setImageWidth)},
        {"image-height", with(&UIWidget::setImageHeight)},
        {"image-size", with(&UIWidget::setImageSize)},
        {"image-rect", with(&UIWidget::setImageRect)},
        {"image-clip", with(&UIWidget::setImageClip)},
        {"image-fixed-ratio", with(&UIWidget::setImageFixedRatio)},
        {"image-repeated", with(&UIWidget::setImageRepeated)},
        {"image-smooth", with(&UIWidget::setImageSmooth)},
        {"image-color", with(&UIWidget::setImageColor)},
        {"image-border-top", with(&UIWidget::setImageBorderTop)},
        {"image-border-right", with(&UIWidget::setImageBorderRight)},
        {"image-border-bottom", with(&UIWidget::setImageBorderBottom)},
        {"image-border-left", with(&UIWidget::setImageBorderLeft)},
        {"image-border", with(&UIWidget::setImageBorder)},
        {"image-auto-resize", with(&UIWidget::setImageAutoResize)},
    };
    return keys;
}

// The part of a tw x th texture with the aspect ratio of dw x dh, centred.
Rect fixedRatioSource(int tw, int th, int dw, int dh)
{
    const Rect whole(0, 0, tw, th);
    // Both sizes are used as divisors below, so an empty target gets the whole texture.
    if(dw == 0 || dh == 0)
        return whole;
    // The width the full texture height would need for the target's ratio. A 100x100 texture drawn
    // at 200x100 gives f = 200, which is too wide, so the height is cut instead: m = 50, y0 = 25,
    // rows 25 to 74.
    const int f = th * dw / dh;
    if(tw < f) {
        const int m = dh * tw / dw;
        const int y0 = (th - m) / 2;
        return Rect(Point(0, y0), Point(tw - 1, y0 + m - 1));
    }
    // The opposite case: drawn at 50x100, the same texture gives f = 50 and x0 = 25, so columns 25
    // to 74 are used at full height.
    if(f < tw) {
        const int x0 = (tw - f) / 2;
        return Rect(Point(x0, 0), Point(x0 + f - 1, th - 1));
    }
    return whole;
}

} // namespace

// Changes the picture and, where needed, the widget's size. An empty source removes the picture
// and keeps the size; when no texture comes back, the widget likewise goes without one.
void UIWidget::setImageSource(const std::string& source)
{
    m_imageMustRecache = true;
    if(source.empty()) {
        m_imageTexture = nullptr;
        return;
    }
    m_imageTexture = g_textures.getTexture(source);
    if(!m_imageTexture)
        return;
    Rect rect = m_rect;
    // Without auto-resize only a missing dimension comes from the texture: a 0x40 widget with a
    // 32x32 texture becomes 32x40.
    if(m_imageAutoResize || rect.width() <= 0)
        rect.setWidth(m_imageTexture->getWidth());
    if(m_imageAutoResize || rect.height() <= 0)
        rect.setHeight(m_imageTexture->getHeight());
    setRect(rect);
}

void UIWidget::parseImageStyle(const QZMLNodePtr& styleNode)
{
    uistyle::readKeys(*this, styleNode, imageStyleKeys());
}

void UIWidget::drawImage(const Rect& screenCoords)
{
    if(!m_imageTexture || !screenCoords.isValid())
        return;
    if(screenCoords != m_imageCachedScreenCoords || m_imageMustRecache) {
        m_imageCoordsBuffer.clear();
        m_imageCachedScreenCoords = screenCoords;
        m_imageMustRecache = false;
        fillImageCoords(screenCoords);
    }
    // The colour is set on every draw and is not part of the cached coordinates, so a new tint
    // needs no rebuild.
    g_painter->setColor(m_imageColor);
    g_painter->drawTextureCoords(m_imageCoordsBuffer, m_imageTexture);
}

// Works out the target rect and picks one drawing mode. The modes exclude each other in this
// order: border, fixed ratio, repeat, plain stretch. The fixed ratio mode crops from the whole
// texture and ignores the clip rect.
void UIWidget::fillImageCoords(const Rect& screenCoords)
{
    // The offset applies even when no image size is set; the picture then keeps the widget's size
    // and is only shifted.
    Rect drawRect = screenCoords.translated(m_imageRect.topLeft());
    if(m_imageRect.isValid())
        drawRect.setSize(m_imageRect.size());
    const int tw = m_imageTexture->getWidth();
    const int th = m_imageTexture->getHeight();
    const Rect clipRect = m_imageClipRect.isValid() ? m_imageClipRect : Rect(0, 0, tw, th);

    if(m_imageBordered)
        fillNineSliceCoords(drawRect, clipRect);
    else if(m_imageFixedRatio)
        m_imageCoordsBuffer.addRect(drawRect, fixedRatioSource(tw, th, drawRect.width(), drawRect.height()));
    else if(m_imageRepeated)
        m_imageCoordsBuffer.addRepeatedRects(drawRect, clipRect);
    else
        m_imageCoordsBuffer.addRect(drawRect, clipRect);
}

// Corners, edges and centre are each tiled from their own piece of the clip, never stretched.
void UIWidget::fillNineSliceCoords(const Rect& drawRect, const Rect& clipRect)
{
    const int top = m_imageBorder[Top];
    const int right = m_imageBorder[Right];
    const int bottom = m_imageBorder[Bottom];
    const int left = m_imageBorder[Left];
    const int sl = clipRect.left();
    const int st = clipRect.top();
    const int sr = clipRect.right();
    const int sb = clipRect.bottom();
    const int dl = drawRect.left();
    const int dt = drawRect.top();
    // Width and height left for the middle pieces once the borders are taken off. Borders keep
    // their pixel size, so a target 20 wide with borders of 3 leaves cw = 14.
    const int cw = drawRect.width() - left - right;
    const int ch = drawRect.height() - top - bottom;

    // The target is given by position and size, the source by inclusive corners, hence the -1 and
    // +1 terms below. With a clip of 0..9 and borders of 3, the source columns are 0..2, 3..6 and
    // 7..9.
    const auto piece = [this](int x, int y, int w, int h, int l, int t, int r, int b) {
        m_imageCoordsBuffer.addRepeatedRects(Rect(x, y, w, h), Rect(Point(l, t), Point(r, b)));
    };
    if(cw * ch > 0)
        piece(dl + left, dt + top, cw, ch, sl + left, st + top, sr - right, sb - bottom);
    piece(dl, dt, left, top, sl, st, sl + left - 1, st + top - 1);
    piece(dl + left, dt, cw, top, sl + left, st, sr - right, st + top - 1);
    piece(dl + left + cw, dt, right, top, sr - right + 1, st, sr, st + top - 1);
    piece(dl, dt + top, left, ch, sl, st + top, sl + left - 1, sb - bottom);
    piece(dl + left + cw, dt + top, right, ch, sr - right + 1, st + top, sr, sb - bottom);
    piece(dl, dt + top + ch, left, bottom, sl, sb - bottom + 1, sl + left - 1, sb);
    piece(dl + left, dt + top + ch, cw, bottom, sl + left, sb - bottom + 1, sr - right, sb);
    piece(dl + left + cw, dt + top + ch, right, bottom, sr - right + 1, sb - bottom + 1, sr, sb);
}
