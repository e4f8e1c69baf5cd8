/*
 * Shares one read-only default tuning, built on the first call.
 */
#include "content/bike/BikeTuning.h"

namespace Content {

const BikeTuning& DefaultBikeTuning() {
    static const BikeTuning tuning;
    return tuning;
}

}  // namespace Content
