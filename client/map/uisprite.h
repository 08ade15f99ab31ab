#pragma once

#include <framework/graphics/declarations.h>
#include <framework/ui/uiwidget.h>

class UISprite;
using UISpritePtr = stdext::shared_object_ptr<UISprite>;

// Shows one raw 32 x 32 sprite of the sprite file in its padding rect.
class UISprite : public UIWidget
{
public:
    void drawSelf(Fw::DrawPane drawPane) override;

    // Ignored, the id not kept, while no sprite file is loaded; id 0, or a sprite without a
    // picture, leaves no texture.
    void setSpriteId(int id);
    void clearSprite() { setSpriteId(0); }
    void setSpriteColor(const Color& color) { m_spriteColor = color; }
    void setSpriteVisible(bool visible) { m_spriteVisible = visible; }

    int getSpriteId() const { return m_spriteId; }
    const Color& getSpriteColor() const { return m_spriteColor; }
    bool isSpriteVisible() const { return m_spriteVisible; }
    bool hasSprite() const { return m_spriteTexture != nullptr; }

protected:
    void onStyleApply(const std::string& styleName, const QZMLNodePtr& styleNode) override;

private:
    TexturePtr m_spriteTexture;
    int m_spriteId = 0;
    Color m_spriteColor = Color::white;
    bool m_spriteVisible = true;
};
