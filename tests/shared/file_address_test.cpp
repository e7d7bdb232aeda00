// The parts of the "file:" addresses that the browsers load from.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "shared/file_address.h"

namespace qel {
namespace {

TEST(FileAddress, PartsOfTheAddressesTheBrowsersLoad) {
    struct Case {
        const char* address;
        std::optional<FileAddress> parts;
        const char* why;
    };
    // The suffix starts at the first ? or #, whichever comes first, and keeps that character:
    // "#top?x" stays in one piece. Whether the address names the host is decided before decoding,
    // so %2Fsrv is a project name although its path then begins with a slash. %C3%84 are the two
    // UTF-8 bytes of Ä.
    const Case cases[] = {
        {"file:QEL_ProductionChart/chart.html?MH=A;View=3",
         FileAddress{false, "QEL_ProductionChart/chart.html", "?MH=A;View=3"}, "a page of the project"},
        {"file:a%20b%C3%84.html", FileAddress{false, "a bÄ.html", ""}, "percent-decoded"},
        {"file:page.html#top?x", FileAddress{false, "page.html", "#top?x"}, "a fragment is no part of the name"},
        {"file:50%.html", FileAddress{false, "50%.html", ""}, "a % without two hex digits stays"},
        {"FILE:///srv/chart.html", FileAddress{true, "/srv/chart.html", ""}, "a file of the host, any case"},
        {"file:/srv/chart.html?x", FileAddress{true, "/srv/chart.html", "?x"}, "one slash names the host too"},
        {"file:%2Fsrv/x.html", FileAddress{false, "/srv/x.html", ""}, "an encoded slash is a name, not the root"},
        {"http://chart/?MH=A", std::nullopt, "another scheme"},
        {"fil", std::nullopt, "shorter than the scheme"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        const std::optional<FileAddress> got = parse_file_address(c.address);
        // Stops the test when just one side has a value, so neither side is dereferenced while
        // empty below.
        ASSERT_EQ(got.has_value(), c.parts.has_value());
        if (!got) continue;
        EXPECT_EQ(got->on_host, c.parts->on_host);
        EXPECT_EQ(got->path, c.parts->path);
        EXPECT_EQ(got->suffix, c.parts->suffix);
    }
}

}  // namespace
}  // namespace qel
