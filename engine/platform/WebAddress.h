#pragma once

#include <string_view>

namespace engine {

// Links in labels open in the system browser. Only web addresses are handed over: anything else
// (file:, javascript:, custom schemes that launch other programs) is refused, because a label's
// text may come from a data file.
class WebAddress {
public:
    // True for "http://..." and "https://..." (scheme case-insensitive) with a non-empty rest and
    // no control characters or spaces anywhere.
    static bool IsOpenable(std::string_view address);
    // Opens the address in the browser; refuses (with a warning naming the address) anything that
    // is not openable. Returns whether it was handed to the system.
    static bool Open(std::string_view address);
};

}  // namespace engine
