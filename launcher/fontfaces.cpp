/*
 * Picks serif substitutes for exactly "Georgia" and sans-serif ones for every other name.
 */
#include <launcher/fontfaces.h>

namespace launcher {

std::vector<std::string> fontFaces(const std::string& face)
{
    if(face == "Georgia")
        return {face, "DejaVu Serif", "Liberation Serif", "Times New Roman"};
    return {face, "DejaVu Sans", "Liberation Sans", "Tahoma"};
}

} // namespace launcher
