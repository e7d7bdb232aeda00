// The "file:" addresses the library's pages are asked for: "file:QEL_ProductionChart/
// chart.html?MH=A" names a file of the HMI project, "file:///srv/chart.html" a file of the
// host. The headless browser and the GUI's web views read them alike.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace qel {

struct FileAddress {
    bool on_host = false;  // written with a leading "/": path is the host's, from one "/"
    std::string path;      // percent-decoded ("%C3%84" -> "Ä"; a "%" without two hex digits stays)
    std::string suffix;    // the query and fragment as written, from the first "?" or "#" on
};

// The parts of a "file:" address (the scheme in any case); none for any other address.
//   "file:a%20b.html?x=1#top" -> {false, "a b.html", "?x=1#top"}
//   "FILE:///srv/c.html"      -> {true, "/srv/c.html", ""}
[[nodiscard]] std::optional<FileAddress> parse_file_address(std::string_view address);

}  // namespace qel
