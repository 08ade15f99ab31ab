#pragma once

#include <client/objects/thingcategory.h>
#include <framework/stdext/color.h>

// The look of a creature: the appearance it shows, four clothing colours, addons and mount.
// Each colour index is kept with the colour it stands for, so drawing needs no look-up.
class Outfit
{
public:
    Outfit() { resetClothes(); }

    // The colour of a clothing index; indices above 132 are white.
    static Color getColor(int color);

    // Every colour index back to 0 and no mount; the addons stay.
    void resetClothes();

    void setId(int id) { m_id = id; }
    void setAuxId(int id) { m_auxId = id; }
    void setHead(int head);
    void setBody(int body);
    void setLegs(int legs);
    void setFeet(int feet);
    void setAddons(int addons) { m_addons = addons; }
    void setMount(int mount) { m_mount = mount; }
    void setCategory(ThingCategory category) { m_category = category; }

    int getId() const { return m_id; }
    int getAuxId() const { return m_auxId; }
    int getHead() const { return m_head; }
    int getBody() const { return m_body; }
    int getLegs() const { return m_legs; }
    int getFeet() const { return m_feet; }
    int getAddons() const { return m_addons; }
    int getMount() const { return m_mount; }
    ThingCategory getCategory() const { return m_category; }

    const Color& getHeadColor() const { return m_headColor; }
    const Color& getBodyColor() const { return m_bodyColor; }
    const Color& getLegsColor() const { return m_legsColor; }
    const Color& getFeetColor() const { return m_feetColor; }

    static constexpr int kColorCount = 133;

private:
    ThingCategory m_category = ThingCategoryCreature;
    int m_id = 128;
    int m_auxId = 0;
    int m_head = 0;
    int m_body = 0;
    int m_legs = 0;
    int m_feet = 0;
    int m_addons = 0;
    int m_mount = 0;
    Color m_headColor = Color::white;
    Color m_bodyColor = Color::white;
    Color m_legsColor = Color::white;
    Color m_feetColor = Color::white;
};
