// Stands in for the style sheets and the style parts of the widgets until they are built:
// the widget's style application (styles are not applied), its style parts (stored, only
// the root's black background is drawn) and the manager's style sheets (none are loaded,
// no widget is made from one). Each is replaced by its own source when that part lands.
#include <framework/ui/uiwidget.h>

#include <framework/core/logger.h>
#include <framework/graphics/fontmanager.h>
#include <framework/graphics/painter.h>
#include <framework/graphics/texture.h>
#include <framework/graphics/texturemanager.h>
#include <framework/qzml/qzmlnode.h>
#include <framework/stdext/string.h>
#include <framework/ui/uimanager.h>

// Style application: styles are not applied yet.

void UIWidget::mergeStyle(const QZMLNodePtr& styleNode) {}
void UIWidget::applyStyle(const QZMLNodePtr& styleNode) {}
void UIWidget::setStyle(const std::string& styleName) {}
void UIWidget::setStyleFromNode(const QZMLNodePtr& styleNode) {}
void UIWidget::updateStyle() {}

// Style parts: the values are kept; nothing of them is drawn yet.

// An interface without a look of its own shows black.
void UIWidget::drawSelf(Fw::DrawPane drawPane)
{
    if(this == g_ui.getRootWidget().get() && (drawPane & Fw::BackgroundPane) && g_painter)
        g_painter->clear(Color::black);
}

void UIWidget::setIcon(const std::string& iconFile)
{
    m_icon = iconFile.empty() ? nullptr : g_textures.getTexture(iconFile);
    if(m_icon && !m_iconClipRect.isValid())
        m_iconClipRect = Rect(0, 0, m_icon->getWidth(), m_icon->getHeight());
}

void UIWidget::setImageSource(const std::string& source)
{
    m_imageTexture = source.empty() ? nullptr : g_textures.getTexture(source);
    m_imageMustRecache = true;
}

void UIWidget::setText(std::string text, bool dontFireLuaCall)
{
    if(text == m_text)
        return;
    const std::string oldText = m_text;
    m_text = std::move(text);
    updateText();
    if(!dontFireLuaCall)
        onTextChange(m_text, oldText);
}

void UIWidget::updateText()
{
    m_drawnText = m_text;
    if(m_textOnlyUpperCase)
        stdext::toupper(m_drawnText);
    m_textMustRecache = true;
}

void UIWidget::setTextScale(float scale)
{
    m_textScale = std::clamp(scale, 0.75f, 1.5f);
    m_textMustRecache = true;
}

void UIWidget::setFont(const std::string& fontName)
{
    m_font = g_fonts.getFont(fontName);
    updateText();
    onFontChange(fontName);
}

// Style sheets of the manager: none is loaded yet.

void UIManager::clearStyles()
{
    m_styles.clear();
}

bool UIManager::importStyle(const std::string& file)
{
    g_logger.error("style sheets are not supported yet: " + file);
    return false;
}

QZMLNodePtr UIManager::getStyle(const std::string& styleName)
{
    const auto it = m_styles.find(styleName);
    return it == m_styles.end() ? nullptr : it->second;
}

std::string UIManager::getStyleClass(const std::string& styleName)
{
    return std::string();
}

UIWidgetPtr UIManager::loadUI(const std::string& file, const UIWidgetPtr& parent)
{
    g_logger.error("interface files are not supported yet: " + file);
    return nullptr;
}

UIWidgetPtr UIManager::displayUI(const std::string& file)
{
    return loadUI(file, m_rootWidget);
}

UIWidgetPtr UIManager::createWidget(const std::string& styleName, const UIWidgetPtr& parent)
{
    return nullptr;
}

UIWidgetPtr UIManager::createWidgetFromQZML(const QZMLNodePtr& widgetNode, const UIWidgetPtr& parent)
{
    return nullptr;
}
