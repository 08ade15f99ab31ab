/*
 * Computes a refresh rate through XRandR in two steps: it picks the active CRTC that covers most
 * of the given area, then finds that CRTC's mode in the screen's mode list and derives the rate
 * from its timing.
 */
#include <framework/platform/x11/x11refreshrate.h>

#include <X11/extensions/Xrandr.h>

#include <algorithm>
#include <cmath>

namespace {

// Areas that merely touch or lie apart give a width or height of 0 or less and count as 0; testing
// both signs keeps two negatives from multiplying into a positive.
long overlap(const XRRCrtcInfo& crtc, const native::NativeRect& area)
{
    const long width =
        std::min<long>(area.right, crtc.x + static_cast<long>(crtc.width)) - std::max<long>(area.left, crtc.x);
    const long height =
        std::min<long>(area.bottom, crtc.y + static_cast<long>(crtc.height)) - std::max<long>(area.top, crtc.y);
    return width > 0 && height > 0 ? width * height : 0;
}

// Pixels per second divided by pixels per frame: 148500000 / (2200 * 1125) = 60. Double scan sends
// each line twice, and interlacing sends half of them per field.
int modeRate(const XRRModeInfo& mode)
{
    double lines = mode.vTotal;
    if(mode.modeFlags & RR_DoubleScan)
        lines *= 2;
    if(mode.modeFlags & RR_Interlace)
        lines /= 2;
    if(mode.hTotal == 0 || lines <= 0)
        return 0;
    return static_cast<int>(std::lround(static_cast<double>(mode.dotClock) / (mode.hTotal * lines)));
}

} // namespace

bool x11RefreshRate(Display* display, Window root, const native::NativeRect& area, int& hertz)
{
    int eventBase = 0, errorBase = 0, major = 0, minor = 0;
    if(!XRRQueryExtension(display, &eventBase, &errorBase) || !XRRQueryVersion(display, &major, &minor) ||
       (major == 1 && minor < 2))
        return false;
    XRRScreenResources* resources = XRRGetScreenResourcesCurrent(display, root);
    if(!resources)
        return false;

    RRMode chosen = None;
    // Starting below 0 lets an active CRTC without overlap be chosen; the strict comparison keeps
    // the first one on a tie.
    long bestOverlap = -1;
    for(int i = 0; i < resources->ncrtc; ++i) {
        XRRCrtcInfo* crtc = XRRGetCrtcInfo(display, resources, resources->crtcs[i]);
        if(!crtc)
            continue;
        const long covered = overlap(*crtc, area);
        if(crtc->mode != None && covered > bestOverlap) {
            chosen = crtc->mode;
            bestOverlap = covered;
        }
        XRRFreeCrtcInfo(crtc);
    }

    bool found = false;
    for(int i = 0; i < resources->nmode && chosen != None; ++i) {
        if(resources->modes[i].id == chosen) {
            hertz = modeRate(resources->modes[i]);
            found = true;
        }
    }
    XRRFreeScreenResources(resources);
    return found;
}
