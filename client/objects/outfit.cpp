/*
 * Turns a clothing colour index into a colour and keeps the two together in the outfit. The 133
 * indices form seven rows of 19: step 0 of a row is a grey, the other 18 steps go round the hue
 * circle at that row's strength. The clothing setters work out their colour at once through
 * getColor.
 */
#include <client/objects/outfit.h>

namespace {

constexpr int kHueSteps = 19;
constexpr int kLightnessRows = 7;

// A channel cut to the byte below it, back on the 0..1 scale.
float quantize(float value)
{
    return static_cast<float>(static_cast<int>(value * 255.0f)) / 255.0f;
}

struct RowParameters
{
    float saturation;
    float darkness;
    float intensity;
};

// In each row saturation plus darkness equals intensity, so a rising or falling channel meets the
// fixed values k and l at the borders between sixths.
constexpr RowParameters kRows[kLightnessRows] = {
    {0.25f, 0.75f, 1.0f}, {0.1875f, 0.5625f, 0.75f}, {0.375f, 0.375f, 0.75f}, {0.50025f, 0.24975f, 0.75f},
    {1.0f, 0.0f, 1.0f},   {0.75f, 0.0f, 0.75f},      {0.5f, 0.0f, 0.5f},
};

Color grey(int color)
{
    const float value = quantize(1.0f - (static_cast<float>(color) / kHueSteps) / kLightnessRows);
    return Color(value, value, value);
}

// One step of the hue circle. The comparisons mix precisions on purpose: the table depends on
// which side of 5/6 the single-precision hue of step 15 falls.
Color hue(int row, int step)
{
    const float h = static_cast<float>(static_cast<double>(step) / 18.0);
    const RowParameters& p = kRows[row];
    const float k = quantize(p.intensity);
    const float l = quantize(p.darkness);
    const float t = 6.0f * h;
    const double hd = h;

    if(hd < 1.0 / 6.0)
        return Color(k, quantize(6.0f * p.saturation * h + p.darkness), l);
    if(hd < 1.0 / 3.0)
        return Color(quantize(p.intensity - (t - 1.0f) * p.saturation), k, l);
    if(h < 0.5f)
        return Color(l, k, quantize((t - 2.0f) * p.saturation + p.darkness));
    if(hd < 2.0 / 3.0)
        return Color(l, quantize(p.intensity - (t - 3.0f) * p.saturation), k);
    // Step 15 lands here: 15/18 rounded to single precision is just under 5/6.
    if(hd < 5.0 / 6.0)
        return Color(quantize((t - 4.0f) * p.saturation + p.darkness), l, k);
    return Color(k, l, quantize(p.intensity - (t - 5.0f) * p.saturation));
}

} // namespace

Color Outfit::getColor(int color)
{
    if(color < 0 || color >= kColorCount)
        return Color::white;
    // Index 132 gives row 6 and step 18, the last hue; index 19 gives row 1 and step 0, a grey of
    // 218/255.
    const int row = color / kHueSteps;
    const int step = color - kHueSteps * row;
    return step == 0 ? grey(color) : hue(row, step);
}

void Outfit::resetClothes()
{
    setHead(0);
    setBody(0);
    setLegs(0);
    setFeet(0);
    setMount(0);
}

// An index outside the table is stored as given, with white as its colour; the other clothing
// setters do the same.
void Outfit::setHead(int head)
{
    m_head = head;
    m_headColor = getColor(head);
}

void Outfit::setBody(int body)
{
    m_body = body;
    m_bodyColor = getColor(body);
}

void Outfit::setLegs(int legs)
{
    m_legs = legs;
    m_legsColor = getColor(legs);
}

void Outfit::setFeet(int feet)
{
    m_feet = feet;
    m_feetColor = getColor(feet);
}
