// The UI manager's style sheets: the map of named styles with its class styles, the
// declarations of ".qzui" files, and widgets made from styles through their Lua classes.
#include <framework/ui/uimanager.h>

#include <framework/core/logger.h>
#include <framework/core/resourcemanager.h>
#include <framework/lua/luainterface.h>
#include <framework/qzml/qzmldocument.h>
#include <framework/qzml/qzmlnode.h>
#include <framework/stdext/format.h>
#include <framework/stdext/string.h>

namespace {

bool isStyleDeclaration(const QZMLNodePtr& node)
{
    return node->tag().find('<') != std::string::npos;
}

// A copy of the style with the node's attributes and child declarations merged in, under the tag.
QZMLNodePtr derivedStyle(const QZMLNodePtr& style, const QZMLNodePtr& node, const std::string& tag)
{
    const QZMLNodePtr derived = style->clone();
    derived->merge(node);
    derived->setTag(tag);
    return derived;
}

// The widget that the class's Lua create function returns; none when there is no such
// function, when it fails (logged by the call) or when it returns nothing.
UIWidgetPtr createFromLuaClass(const std::string& className)
{
    g_lua.getGlobalField(className, "create");
    if(g_lua.isNil()) {
        g_lua.pop();
        return nullptr;
    }
    const int rets = g_lua.signalCall(0, -1);
    UIWidgetPtr widget;
    if(rets > 0) {
        try {
            widget = g_lua.castValue<UIWidgetPtr>(-1);
        } catch(...) {
            g_lua.pop(rets);
            throw;
        }
    }
    g_lua.pop(rets);
    return widget;
}

} // namespace

void UIManager::clearStyles()
{
    m_styles.clear();
}

QZMLNodePtr UIManager::getStyle(const std::string& styleName)
{
    if(const auto it = m_styles.find(styleName); it != m_styles.end())
        return it->second;
    // Every widget class is a ready base style.
    if(!stdext::starts_with(styleName, "UI"))
        return nullptr;
    const QZMLNodePtr classStyle = QZMLNode::create(styleName);
    classStyle->addChild(QZMLNode::create("__class", styleName));
    m_styles[styleName] = classStyle;
    return classStyle;
}

std::string UIManager::getStyleClass(const std::string& styleName)
{
    if(const QZMLNodePtr style = getStyle(styleName)) {
        if(const QZMLNodePtr classNode = style->get("__class"))
            return classNode->value<std::string>();
    }
    return std::string();
}

void UIManager::importStyleFromQZML(const QZMLNodePtr& styleNode)
{
    const std::vector<std::string> parts = stdext::split(styleNode->tag(), "<");
    if(parts.size() != 2)
        throw QZMLException(styleNode, "not a valid style declaration");

    std::string name = parts[0];
    std::string base = parts[1];
    stdext::trim(name);
    stdext::trim(base);

    bool unique = false;
    if(stdext::starts_with(name, "#")) {
        name.erase(0, 1);
        unique = true;
        styleNode->setTag(name);
        styleNode->addChild(QZMLNode::create("__unique", "true"));
    }

    // A unique style gives way only to another unique declaration. The entry stays, empty,
    // when the base turns out to be undefined.
    const QZMLNodePtr old = m_styles[name];
    if(old && !unique && old->valueAt<bool>("__unique", false))
        return;

    const QZMLNodePtr baseStyle = getStyle(base);
    if(!baseStyle)
        throw stdext::exception(stdext::format("base style '%s', is not defined", base));
    m_styles[name] = derivedStyle(baseStyle, styleNode, name);
}

bool UIManager::importStyle(const std::string& fileName)
{
    const std::string file = g_resources.guessFilePath(fileName, "qzui");
    try {
        const QZMLDocumentPtr doc = QZMLDocument::parse(file);
        for(const QZMLNodePtr& styleNode : doc->children())
            importStyleFromQZML(styleNode);
        return true;
    } catch(const stdext::exception& e) {
        g_logger.error(stdext::format("Failed to import UI styles from '%s': %s", file, e.what()));
        return false;
    }
}

UIWidgetPtr UIManager::createWidgetFromQZML(const QZMLNodePtr& widgetNode, const UIWidgetPtr& parent)
{
    const QZMLNodePtr widgetStyle = getStyle(widgetNode->tag());
    if(!widgetStyle)
        throw stdext::exception(stdext::format("'%s' is not a defined style", widgetNode->tag()));

    const QZMLNodePtr styleNode = derivedStyle(widgetStyle, widgetNode, widgetStyle->tag());
    const std::string className = styleNode->valueAt<std::string>("__class");

    const UIWidgetPtr widget = createFromLuaClass(className);
    if(parent)
        parent->addChild(widget);
    if(!widget)
        throw stdext::exception(stdext::format("unable to create widget of type '%s'", className));

    widget->callLuaField("onCreate");
    widget->setStyleFromNode(styleNode);

    // Child declarations become child widgets and leave the style; attributes stay.
    for(const QZMLNodePtr& childNode : styleNode->children()) {
        if(childNode->isUnique())
            continue;
        createWidgetFromQZML(childNode, widget);
        styleNode->removeChild(childNode);
    }

    widget->callLuaField("onSetup");
    return widget;
}

UIWidgetPtr UIManager::createWidget(const std::string& styleName, const UIWidgetPtr& parent)
{
    try {
        return createWidgetFromQZML(QZMLNode::create(styleName), parent);
    } catch(const stdext::exception& e) {
        g_logger.error(stdext::format("failed to create widget from style '%s': %s", styleName, e.what()));
        return nullptr;
    }
}

UIWidgetPtr UIManager::loadUI(const std::string& fileName, const UIWidgetPtr& parent)
{
    const std::string file = g_resources.guessFilePath(fileName, "qzui");
    try {
        const QZMLDocumentPtr doc = QZMLDocument::parse(file);
        UIWidgetPtr widget;
        for(const QZMLNodePtr& node : doc->children()) {
            if(isStyleDeclaration(node)) {
                importStyleFromQZML(node);
            } else {
                if(widget)
                    throw stdext::exception("cannot have multiple main widgets in qzui files");
                widget = createWidgetFromQZML(node, parent);
            }
        }
        return widget;
    } catch(const stdext::exception& e) {
        g_logger.error(stdext::format("failed to load UI from '%s': %s", file, e.what()));
        return nullptr;
    }
}

UIWidgetPtr UIManager::displayUI(const std::string& file)
{
    return loadUI(file, m_rootWidget);
}
