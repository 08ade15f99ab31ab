#include <tools/sample/gamescreenpictures.h>

#include <cmath>

namespace gamescreenpictures {

namespace {

constexpr int kSide = 36;
constexpr double kOuter = 17.0, kInner = 10.5, kRim = 1.0;
constexpr sampleart::Rgba kStone{0x1c, 0x1a, 0x18};
constexpr sampleart::Rgba kRimColor{0x6a, 0x56, 0x30};
// Samples per pixel along each axis, so that the ring's edges are smooth.
constexpr int kSamples = 4;

// The colour at a distance from the centre; nothing on the ring itself.
const sampleart::Rgba* ringColor(double distance)
{
    if(distance > kOuter + kRim || distance < kInner - kRim)
        return &kStone;
    if(distance > kOuter || distance < kInner)
        return &kRimColor;
    return nullptr;
}

} // namespace

sampleart::RgbaImage levelRing()
{
    sampleart::RgbaImage image(kSide, kSide);
    const double centre = kSide / 2.0;
    for(int y = 0; y < kSide; ++y)
        for(int x = 0; x < kSide; ++x) {
            // The covered samples' mean colour, opaque by the share of them covered.
            double r = 0, g = 0, b = 0;
            int covered = 0;
            for(int sy = 0; sy < kSamples; ++sy)
                for(int sx = 0; sx < kSamples; ++sx) {
                    const double dx = x + (sx + 0.5) / kSamples - centre, dy = y + (sy + 0.5) / kSamples - centre;
                    if(const sampleart::Rgba* color = ringColor(std::hypot(dx, dy))) {
                        r += color->r;
                        g += color->g;
                        b += color->b;
                        ++covered;
                    }
                }
            if(covered == 0)
                continue;
            const auto mean = [covered](double sum) { return static_cast<uint8_t>(std::nearbyint(sum / covered)); };
            image.blend(x, y, sampleart::Rgba{mean(r), mean(g), mean(b)},
                        static_cast<double>(covered) / (kSamples * kSamples));
        }
    return image;
}

std::vector<samplepictures::Picture> pictures()
{
    std::vector<samplepictures::Picture> out;
    out.push_back({"gamescreen/level-ring.png", levelRing()});
    return out;
}

} // namespace gamescreenpictures
