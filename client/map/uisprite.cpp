/*
 * Builds a texture once, when the sprite id is set, and draws it scaled to the padding rect
 * between the widget's background and its border.
 */
#include <client/map/uisprite.h>

#include <client/map/uiwidgetframe.h>
#include <client/objects/spritemanager.h>
#include <framework/graphics/painter.h>
#include <framework/graphics/texture.h>
#include <framework/qzml/qzmlnode.h>

void UISprite::setSpriteId(int id)
{
    if(!g_sprites.isLoaded())
        return;
    m_spriteId = id;
    // Dropped before the lookup, so that an id without an image shows nothing instead of the
    // previous sprite.
    m_spriteTexture = nullptr;
    if(id == 0)
        return;
    if(const ImagePtr image = g_sprites.getSpriteImage(id))
        m_spriteTexture = TexturePtr(new Texture(image));
}

void UISprite::drawSelf(Fw::DrawPane drawPane)
{
    // The lambda runs inside this call, and only for the foreground pane. Its early return skips
    // the sprite alone: border, icon and text are still drawn.
    drawWidgetFrame(*this, drawPane, [this] {
        if(!m_spriteVisible || !m_spriteTexture)
            return;
        g_painter->setColor(m_spriteColor);
        g_painter->drawTexturedRect(getPaddingRect(), m_spriteTexture,
                                    Rect(0, 0, m_spriteTexture->getWidth(), m_spriteTexture->getHeight()));
    });
}

void UISprite::onStyleApply(const std::string& styleName, const QZMLNodePtr& styleNode)
{
    UIWidget::onStyleApply(styleName, styleNode);
    if(isDestroyed())
        return;
    for(const QZMLNodePtr& node : styleNode->children()) {
        if(node->tag() == "sprite-id")
            setSpriteId(node->value<int>());
        else if(node->tag() == "sprite-visible")
            setSpriteVisible(node->value<bool>());
        else if(node->tag() == "sprite-color")
            setSpriteColor(node->value<Color>());
    }
}
