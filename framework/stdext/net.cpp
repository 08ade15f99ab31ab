#include <framework/stdext/net.h>

namespace stdext {

std::string ip_to_string(uint32 address)
{
    std::string text;
    for(int part = 0; part < 4; ++part) {
        if(part > 0)
            text += '.';
        text += std::to_string((address >> (8 * part)) & 0xFF);
    }
    return text;
}

} // namespace stdext
