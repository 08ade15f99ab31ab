#pragma once

#include <string>

#include <framework/ui/declarations.h>

// The words of style sheets and scripts for states, alignments, anchor edges and the
// auto-focus policy. Letters are compared case-blind; none of these throws or logs.
namespace Fw {

// Surrounding white space is ignored; an unknown word gives InvalidState.
WidgetState translateWidgetState(std::string state);
// Surrounding white space is ignored; an unknown word gives AutoFocusNone.
AutoFocusPolicy translateAutoFocusPolicy(std::string policy);
// Every blank is ignored ("top left" is "topleft"); an unknown word gives AlignNone.
AlignmentFlag translateAlignment(std::string align);
// Every blank is ignored; an unknown word gives AnchorNone.
AnchorEdge translateAnchorEdge(std::string anchorEdge);

} // namespace Fw
