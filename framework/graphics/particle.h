#pragma once

#include <vector>

#include <framework/graphics/declarations.h>
#include <framework/graphics/painter.h>
#include <framework/graphics/particledeclarations.h>
#include <framework/graphics/texture.h>
#include <framework/stdext/color.h>
#include <framework/stdext/point.h>
#include <framework/stdext/rect.h>
#include <framework/stdext/size.h>

// A small rectangle, filled with a colour or drawn with a texture, that moves, resizes and
// changes colour over its life. Positions have y downwards; velocity and acceleration have
// y upwards, so a positive y velocity moves the particle up the screen.
class Particle : public stdext::shared_object
{
public:
    Particle(const Point& position, const Size& startSize, const Size& finalSize, const PointF& velocity,
             const PointF& acceleration, float duration, float ignorePhysicsAfter, const std::vector<Color>& colors,
             const std::vector<float>& colorsStops,
             Painter::CompositionMode compositionMode = Painter::CompositionNormal,
             const TexturePtr& texture = nullptr);

    // Advances the particle by one step of elapsedTime seconds.
    void update(float elapsedTime);
    void render();

    bool hasFinished() const { return m_finished; }

    const PointF& getPosition() const { return m_position; }
    const PointF& getVelocity() const { return m_velocity; }
    void setPosition(const PointF& position) { m_position = position; }
    void setVelocity(const PointF& velocity) { m_velocity = velocity; }

    const Color& getColor() const { return m_color; }
    const Size& getSize() const { return m_size; }
    const Rect& getRect() const { return m_rect; }
    float getElapsedTime() const { return m_elapsedTime; }
    float getDuration() const { return m_duration; }

private:
    void updateColor();
    void updateSize();
    void updatePosition(float elapsedTime);

    Color m_color = Color::white;
    std::vector<Color> m_colors;
    std::vector<float> m_colorsStops;
    TexturePtr m_texture;
    PointF m_position;
    PointF m_velocity;
    PointF m_acceleration;
    Size m_size;
    Size m_startSize;
    Size m_finalSize;
    Rect m_rect;
    Painter::CompositionMode m_compositionMode;
    float m_duration;
    float m_ignorePhysicsAfter;
    float m_elapsedTime = 0.0f;
    bool m_finished = false;
};
