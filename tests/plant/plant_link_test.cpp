/*
 * Checks the rules that both ends of the plant link share, without a broker or a network.
 * Addresses, topic names, prefixes and credentials files are passed straight to the functions that
 * judge them, mostly as tables of cases run in a loop. What is taken is compared field by field or
 * read back again. A refused address, prefix, machine or credentials file must throw
 * PlantLinkError, while a refused sheet topic gives false or no value. Several tests also check
 * the words of the error, so changing a message means changing its test.
 */
#include "collection/plant_link.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "support/temp_project.h"

namespace qel {
namespace {

using testing::TempDir;
using testing::write_file;

TEST(PlantLink, ReadsTheBrokersAddress) {
    struct Row {
        const char* url;
        BrokerAddress expected;
    };
    // The last field says whether the link uses TLS. Without a port, mqtt takes 1883 and mqtts
    // 8883. The brackets of an IPv6 address separate its colons from the one before the port and
    // are not part of the host.
    const Row rows[] = {
        {"mqtt://127.0.0.1", {"127.0.0.1", 1883, false}},
        {"mqtt://broker.line4:1884", {"broker.line4", 1884, false}},
        {"mqtts://broker.line4", {"broker.line4", 8883, true}},
        {"mqtts://10.0.0.2:9883", {"10.0.0.2", 9883, true}},
        {"mqtt://[::1]:1885", {"::1", 1885, false}},
        {"mqtts://[fe80::1]", {"fe80::1", 8883, true}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.url);
        EXPECT_EQ(parse_broker(row.url), row.expected);
        // The way back: the address is written as a URL and read again. For "::1" with port 1885
        // this works only if broker_url puts the brackets back.
        EXPECT_EQ(parse_broker(broker_url(row.expected)), row.expected);
    }
}

TEST(PlantLink, RefusesEveryOtherAddressSayingWhatItExpects) {
    const char* const bad[] = {
        "",                        // nothing
        "127.0.0.1:1883",          // no scheme
        "tcp://127.0.0.1",         // another scheme
        "MQTT://127.0.0.1",        // schemes are lower case
        "mqtt://",                 // no host
        "mqtt://:1883",            // no host
        "mqtt://127.0.0.1:",       // a colon without a port
        "mqtt://127.0.0.1:0",      // no such port
        "mqtt://127.0.0.1:65536",  // no such port
        "mqtt://127.0.0.1:18x3",   // not a number
        "mqtt://127.0.0.1/path",   // a path
        "mqtt://user@127.0.0.1",   // credentials belong in their file
        "mqtt://[::1",             // an unclosed bracket
        "mqtt://[]:1883",          // an empty address
        "mqtt://[::1]1883",        // no colon before the port
    };
    for (const char* url : bad) {
        SCOPED_TRACE(url);
        try {
            (void)parse_broker(url);
            ADD_FAILURE() << "accepted";
        } catch (const PlantLinkError& e) {
            // The whole message is compared, not a part of it. It quotes the address as given, so
            // the empty one reads "broker '': expected ...".
            EXPECT_EQ(std::string(e.what()),
                      "broker '" + std::string(url) + "': expected mqtt://host[:port] or mqtts://host[:port]");
        }
    }
}

TEST(PlantLink, CarriesOnlySheetTopicsBothEndsCanName) {
    struct Row {
        std::string topic;
        bool allowed;
        const char* why;
    };
    // The NUL row passes its length of 8, since a string made from the plain literal would end
    // before the NUL and test only "MAC01_". The pairs around a limit belong together: C2 85 is
    // the last kind of byte pair refused as a control character here, and C2 A0 is taken. C0 AE
    // would decode to a dot, which must be written as the single byte 2E.
    const Row rows[] = {
        {"MAC01_1d", true, "a live sheet"},
        {"MAC01_F(dWrapper A_240614_02)", true, "an archived one"},
        {"MAC01_Schicht\xC3\xA4", true, "UTF-8"},
        {"", false, "empty"},
        {"MAC01/1d", false, "a folder, and a level of the topic"},
        {"MAC01\\1d", false, "a folder"},
        {"MAC01_..", false, "a parent folder"},
        {"MAC01_+", false, "a wildcard of one level"},
        {"MAC01_#", false, "a wildcard of every level"},
        {std::string("MAC01_\0d", 8), false, "NUL"},
        {"MAC01_\x1b", false, "a control character"},
        {"MAC01_\xE4", false, "not UTF-8"},
        {"MAC01_\xC2\x85", false, "a control character of Latin-1 (U+0085)"},
        {"MAC01_\xC2\xA0", true, "the first character after them (U+00A0)"},
        {"MAC01_\xEF\xBF\xBE", false, "a noncharacter (U+FFFE)"},
        {"MAC01_\xEF\xB7\x90", false, "a noncharacter (U+FDD0)"},
        {"MAC01_\xF0\x9F\x98\x80", true, "beyond the basic plane (U+1F600)"},
        {"MAC01_\xC0\xAE", false, "an overlong form"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.why);
        EXPECT_EQ(sheet_topic_allowed(row.topic), row.allowed);
    }
}

TEST(PlantLink, NamesAMachinesTopicsAndReadsThemBack) {
    // A prefix may have several levels, four here, so a topic is read by what follows the whole
    // prefix and not by counting from its start.
    const PlantTopics topics("acme/hamburg/hall2/line4", "MAC01");
    EXPECT_EQ(topics.sheet(SheetKind::live, "MAC01_1d"), "acme/hamburg/hall2/line4/MAC01/sheets/MAC01_1d");
    EXPECT_EQ(topics.sheet(SheetKind::archived, "MAC01_F(x)"), "acme/hamburg/hall2/line4/MAC01/archive/MAC01_F(x)");
    EXPECT_EQ(topics.state(), "acme/hamburg/hall2/line4/MAC01/state");
    EXPECT_EQ(topics.all(), "acme/hamburg/hall2/line4/MAC01/#");

    struct Row {
        const char* topic;
        std::optional<SheetAddress> expected;
    };
    // A sheet's address needs this machine, a known kind and exactly one level that is not empty
    // after it. The state topic and another machine's sheet give no value instead of an error,
    // because a topic that is no sheet is an ordinary case.
    const Row rows[] = {
        {"acme/hamburg/hall2/line4/MAC01/sheets/MAC01_1d", SheetAddress{SheetKind::live, "MAC01_1d"}},
        {"acme/hamburg/hall2/line4/MAC01/archive/MAC01_F(x)", SheetAddress{SheetKind::archived, "MAC01_F(x)"}},
        {"acme/hamburg/hall2/line4/MAC01/state", std::nullopt},
        {"acme/hamburg/hall2/line4/MAC02/sheets/MAC02_1d", std::nullopt},
        {"acme/hamburg/hall2/line4/MAC01/sheets/MAC01_1d/more", std::nullopt},
        {"acme/hamburg/hall2/line4/MAC01/sheets/", std::nullopt},
        {"acme/hamburg/hall2/line4/MAC01/other/MAC01_1d", std::nullopt},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.topic);
        EXPECT_EQ(topics.sheet_of(row.topic), row.expected);
    }
    EXPECT_TRUE(machine_sheet("MAC01", "mac01_1d"));  // as the folder matches its files
    // "MAC011_1d" begins with "MAC01" too, so comparing the beginning alone would give one machine
    // the sheets of another; the underscore has to follow the name.
    EXPECT_FALSE(machine_sheet("MAC01", "MAC011_1d"));
    // The bare name without an underscore is no sheet of the machine.
    EXPECT_FALSE(machine_sheet("MAC01", "MAC01"));
}

TEST(PlantLink, RefusesAPrefixOrMachineThatWouldSpillIntoOtherTopics) {
    struct Row {
        const char* prefix;
        const char* machine;
        const char* said;
    };
    // An empty level at either end or in the middle is refused, and so are wildcards, which in a
    // subscription would match other machines' topics. A machine must be exactly one level, so a
    // slash in its name is refused although a prefix may have one.
    const Row rows[] = {
        {"", "MAC01", "prefix ''"},
        {"acme/", "MAC01", "prefix 'acme/'"},  // an empty level
        {"/acme", "MAC01", "prefix '/acme'"},
        {"acme//line4", "MAC01", "prefix 'acme//line4'"},
        {"acme/+", "MAC01", "prefix 'acme/+'"},  // a wildcard
        {"acme/#", "MAC01", "prefix 'acme/#'"},
        {"acme", "MAC/01", "machine 'MAC/01'"},  // two levels
        {"acme", "MAC#", "machine 'MAC#'"},
        {"acme", "", "machine ''"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.said);
        try {
            (void)PlantTopics(row.prefix, row.machine);
            // Reached only if nothing was thrown. The error must begin with the part at fault and
            // its value, so that a wrong prefix is not reported as a wrong machine.
            ADD_FAILURE() << "accepted";
        } catch (const PlantLinkError& e) { EXPECT_EQ(std::string(e.what()).find(row.said), 0u) << e.what(); }
    }
}

TEST(PlantLink, ReadsCredentialsOnlyFromAFileOfItsOwnerAlone) {
    const std::string secret = "pa=ss word";
    TempDir dir;
    const auto file = dir.path() / "credentials";
    // Holds what a file edited by hand may have: a comment, an empty line and CRLF line ends, none
    // of which may end up in the values. The password has an equals sign and a space, so a line is
    // split at its first equals sign and the rest kept whole.
    write_file(file, "# line office\r\nuser=panel1\r\n\r\npassword=" + secret + "\r\n");
    ::chmod(file.c_str(), 0600);
    const Credentials read = read_credentials(file);
    EXPECT_EQ(read.user, "panel1");
    EXPECT_EQ(read.password, secret);

    struct Row {
        const char* name;
        std::string text;
        mode_t mode;
        const char* said;
    };
    const Row rows[] = {
        {"readable by the group", "user=a\npassword=" + secret + "\n", 0640, "others than its owner may use it"},
        {"readable by everyone", "user=a\npassword=" + secret + "\n", 0604, "others than its owner may use it"},
        {"writable by the group", "user=a\npassword=" + secret + "\n", 0620, "others than its owner may use it"},
        {"a misspelt line", "user=a\npasword=" + secret + "\n", 0600, "line 2 is neither"},
        {"no user", "password=" + secret + "\n", 0600, "no line user="},
        {"no password", "user=a\n", 0600, "no line password="},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // The same file is written anew for each row and its mode set afterwards, so no row keeps
        // the mode of the one before it.
        write_file(file, row.text);
        ::chmod(file.c_str(), row.mode);
        try {
            (void)read_credentials(file);
            ADD_FAILURE() << "accepted";
        } catch (const PlantLinkError& e) {
            // The message must give the reason and the file but not the password, even for the
            // misspelt line, which it names by number instead of quoting.
            const std::string said = e.what();
            EXPECT_NE(said.find(row.said), std::string::npos) << said;
            EXPECT_NE(said.find(file.string()), std::string::npos) << said;
            EXPECT_EQ(said.find(secret), std::string::npos) << said;
        }
    }
    // A path that cannot be read as a file gives the same kind of error as bad contents, so a
    // caller needs to catch only one.
    EXPECT_THROW((void)read_credentials(dir.path()), PlantLinkError);  // a folder
    EXPECT_THROW((void)read_credentials(dir.path() / "missing"), PlantLinkError);
}

}  // namespace
}  // namespace qel
