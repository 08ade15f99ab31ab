#include <framework/graphics/particle.h>

#include <cmath>

#include <framework/graphics/texture.h>

Particle::Particle(const Point& position, const Size& startSize, const Size& finalSize, const PointF& velocity,
                   const PointF& acceleration, float duration, float ignorePhysicsAfter,
                   const std::vector<Color>& colors, const std::vector<float>& colorsStops,
                   Painter::CompositionMode compositionMode, const TexturePtr& texture)
    : m_colors(colors), m_colorsStops(colorsStops), m_texture(texture), m_position(PointF(position)),
      m_velocity(velocity), m_acceleration(acceleration), m_startSize(startSize), m_finalSize(finalSize),
      m_compositionMode(compositionMode), m_duration(duration), m_ignorePhysicsAfter(ignorePhysicsAfter)
{}

void Particle::update(float elapsedTime)
{
    if(m_duration >= 0 && m_elapsedTime >= m_duration) {
        m_finished = true;
        return;
    }
    updateColor();
    updateSize();
    updatePosition(elapsedTime);
    m_elapsedTime += elapsedTime;
}

void Particle::updateColor()
{
    // A pair of stops at a time: interpolate inside it, drop its first stop once life passes
    // its second one (the next step then works on the following pair).
    if(m_colorsStops.size() >= 2 && m_colors.size() >= 2) {
        const float life = m_elapsedTime / m_duration;
        if(life < m_colorsStops[1]) {
            const float factor = (life - m_colorsStops[0]) / (m_colorsStops[1] - m_colorsStops[0]);
            const Color& from = m_colors[0];
            const Color& to = m_colors[1];
            m_color = Color(from.rF() * (1 - factor) + to.rF() * factor, from.gF() * (1 - factor) + to.gF() * factor,
                            from.bF() * (1 - factor) + to.bF() * factor, from.aF() * (1 - factor) + to.aF() * factor);
        } else {
            m_colors.erase(m_colors.begin());
            m_colorsStops.erase(m_colorsStops.begin());
        }
    } else if(!m_colors.empty()) {
        m_color = m_colors[0];
    }
}

namespace {

// One axis of the size after elapsedTime: the rate, in float, is truncated to whole pixels per
// second before it is applied.
int sizeAt(int start, int final, float duration, float elapsedTime)
{
    const float rate = std::trunc(static_cast<float>(double(final) - start) / duration);
    return particles::truncate(double(start) + particles::truncate(rate * elapsedTime));
}

} // namespace

void Particle::updateSize()
{
    m_size = Size(sizeAt(m_startSize.width(), m_finalSize.width(), m_duration, m_elapsedTime),
                  sizeAt(m_startSize.height(), m_finalSize.height(), m_duration, m_elapsedTime));
    m_rect.setSize(m_size);
}

void Particle::updatePosition(float elapsedTime)
{
    if(m_ignorePhysicsAfter < 0 || m_elapsedTime < m_ignorePhysicsAfter) {
        // The position moves with the velocity from before this step; y is flipped, as the
        // velocity points up.
        const PointF position(m_position.x + m_velocity.x * elapsedTime, m_position.y - m_velocity.y * elapsedTime);
        if(position != m_position)
            m_position = position;
        m_velocity += m_acceleration * elapsedTime;
    }
    m_rect.moveTo(Point(particles::truncate(m_position.x) - m_rect.width() / 2,
                        particles::truncate(m_position.y) - m_rect.height() / 2));
}

void Particle::render()
{
    g_painter->setColor(m_color);
    if(!m_texture) {
        g_painter->drawFilledRect(m_rect);
        return;
    }
    g_painter->setCompositionMode(m_compositionMode);
    g_painter->drawTexturedRect(m_rect, m_texture, Rect(Point(0, 0), m_texture->getSize()));
}
