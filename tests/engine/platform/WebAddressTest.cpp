/*
 * Checks that only http and https addresses, upper case included, with something after the slashes
 * and no whitespace count as openable, and that opening a refused one returns false and logs a
 * warning quoting it.
 */
#include "engine/platform/WebAddress.h"

#include <gtest/gtest.h>

#include "engine/core/Log.h"

namespace {

using engine::WebAddress;

TEST(WebAddress, OnlyHttpAndHttpsAreOpenable) {
    struct Case {
        const char* address;
        bool openable;
    };
    // The last four have a good scheme and host and fail for whitespace alone: a leading space,
    // one in the path, a newline, and a tab inside the host.
    const Case cases[] = {
        {"https://example.org/terms", true},
        {"http://example.org", true},
        {"HTTPS://EXAMPLE.ORG", true},
        {"https://", false},
        {"https:/example.org", false},
        {"ftp://example.org", false},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"mailto:someone@example.org", false},
        {"steam://run/1", false},
        {"example.org", false},
        {"", false},
        {" https://example.org", false},
        {"https://example.org/a b", false},
        {"https://example.org/\n--flag", false},
        {"https://exa\tmple.org", false},
    };
    for (const Case& c : cases) EXPECT_EQ(WebAddress::IsOpenable(c.address), c.openable) << c.address;
}

TEST(WebAddress, RefusingWarnsWithTheAddress) {
    auto& log = engine::Log::Instance();
    log.SetEcho(false);
    log.Clear();
    EXPECT_FALSE(WebAddress::Open("file:///etc/passwd"));
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "file:///etc/passwd"));
    log.SetEcho(true);
}

}  // namespace
