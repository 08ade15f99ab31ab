/*
 * Creates the window's GDI fonts: the faces that fontFaces gives are tried in order against the
 * fonts the system enumerates, and the first one found is handed to CreateFontW.
 */
#include <launcher/fontfaces.h>
#include <launcher/platform/win32/winapi.h>
#include <launcher/win32/win32canvas.h>
#include <launcher/win32/win32font.h>

namespace launcher::win32 {
namespace {

namespace winapi = platform::winapi;

// Being called at all is the answer, since enumeration reports only matches; 0 ends it at the
// first one.
int CALLBACK foundFace(const LOGFONTW*, const TEXTMETRICW*, DWORD, LPARAM found)
{
    *reinterpret_cast<bool*>(found) = true;
    return 0;
}

bool installed(HDC dc, const std::wstring& face)
{
    LOGFONTW wanted{};
    wanted.lfCharSet = DEFAULT_CHARSET;
    // The field takes 31 characters and a terminator, which the zeroed structure supplies.
    if(face.size() >= LF_FACESIZE)
        return false;
    face.copy(wanted.lfFaceName, face.size());
    bool found = false;
    winapi::EnumFontFamiliesExW(dc, &wanted, &foundFace, reinterpret_cast<LPARAM>(&found), 0);
    return found;
}

// Without any of the faces the system's font mapper picks one, as it would for the face alone.
std::wstring installedFace(const std::string& face)
{
    // The list must not be empty: front() below is the fallback.
    const std::vector<std::string> faces = fontFaces(face);
    HDC screen = winapi::GetDC(nullptr);
    std::wstring chosen = wideText(faces.front());
    for(const std::string& candidate : faces) {
        std::wstring wide = wideText(candidate);
        if(screen && installed(screen, wide)) {
            chosen = wide;
            break;
        }
    }
    if(screen)
        winapi::ReleaseDC(nullptr, screen);
    return chosen;
}

} // namespace

HFONT createWindowFont(const std::string& face, int height, int weight)
{
    // The minus sign asks for character height; a positive value would mean the cell height,
    // internal leading included.
    return winapi::CreateFontW(-height, 0, 0, 0, weight, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                               CLIP_DEFAULT_PRECIS, CLEARTYPE_QUALITY, DEFAULT_PITCH | FF_DONTCARE,
                               installedFace(face).c_str());
}

} // namespace launcher::win32
