/*
 * Checks an address by its bytes and scheme before passing it to SDL to open; Open reports both a
 * refusal and a system failure as a warning and false.
 */
#include "engine/platform/WebAddress.h"

#include <SDL.h>

#include <cctype>
#include <string>

#include "engine/core/Format.h"
#include "engine/core/Log.h"

namespace engine {

namespace {

// Only s is lowered, so prefix must already be lower case. The cast matters because tolower is
// undefined for negative char values.
bool StartsWithNoCase(std::string_view s, std::string_view prefix) {
    if (s.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(s[i])) != prefix[i]) return false;
    }
    return true;
}

}  // namespace

bool WebAddress::IsOpenable(std::string_view address) {
    for (char c : address) {
        auto u = static_cast<unsigned char>(c);
        if (u <= 0x20 || u == 0x7f) return false;
    }
    for (std::string_view scheme : {std::string_view("http://"), std::string_view("https://")}) {
        if (StartsWithNoCase(address, scheme)) return address.size() > scheme.size();
    }
    return false;
}

bool WebAddress::Open(std::string_view address) {
    if (!IsOpenable(address)) {
        Log::Warning(Format("Refusing to open \"{0}\": only http and https addresses are opened",
                            std::string(address)));
        return false;
    }
    // SDL wants a terminated string, which a view does not promise. IsOpenable has already ruled
    // out embedded zero bytes, so c_str() covers the whole address.
    std::string url(address);
    if (SDL_OpenURL(url.c_str()) != 0) {
        Log::Warning(Format("Could not open \"{0}\": {1}", url, SDL_GetError()));
        return false;
    }
    return true;
}

}  // namespace engine
