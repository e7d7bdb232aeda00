// qel-panel over the plant broker, headless: a project with Source=broker shows what the
// broker holds for the machine the panel shows.
#include <gtest/gtest.h>

#include <sstream>

#include "panel/control.h"
#include "plant/broker.h"
#include "plant/panel_run.h"
#include "runtime/panel_runtime.h"
#include "runtime/script.h"
#include "scenario/fixture.h"

namespace qel {
namespace {

using namespace testing;

TEST(PanelOverBroker, ShowsTheRetainedSheetsOfTheMachineItShows) {
    Broker broker;
    MqttClient sender(Reader::settings(broker, std::nullopt), {});
    ASSERT_TRUE(eventually([&] { return sender.connected(); }));
    MqttPublication how;
    how.sheet = true;
    // Both machines' sheets are on the broker before the panel starts, and their counts differ, so
    // the figure shown tells which machine's sheet was read.
    for (const auto& [machine, produced] : {std::pair{"MAC01", "1000"}, std::pair{"MAC02", "2000"}})
        ASSERT_TRUE(sender.publish(kPrefix + "/" + machine + "/sheets/" + machine + "_1d", shift_sheet(produced), how));
    ASSERT_TRUE(eventually([&] { return sender.acknowledged(); }));

    scenario_test::Project project;
    read_broker(project, broker);
    // write() gets the whole text of the file, so the lines that read_broker has just put in are
    // read back and the new ones added behind them.
    project.write("Runtime.ini", read_file(project.dir() / "Runtime.ini") +
                                     "parameter<.maschinenbez_2>=\"Wrapper B\"\nparameter<.maschinenanzahl>=2\n");
    project.write("drive_c/WexolQEL/WQel.ini",
                  "[M01]\r\nTopic=MAC01\r\n[M02]\r\nTopic=MAC02\r\n[GENERAL]\r\nArchivMaxAgeInDays=30\r\n");
    project.write("Parameter/Program.ini",
                  "[Machine1]\r\nQELMainPictureStatus=1\r\n[Project]\r\nNumberOfAlarms=256\r\nNumberOfRejects=48\r\n");
    const std::string Z = "MainPicture/QEL_MainPictureExtEffi/Wert(11).Caption";
    // The first half expects MAC01's 1000. Then the script switches to machine 2 and starts again;
    // the second sync is needed to fetch MAC02's sheet before 2000 is expected.
    project.write("s.txt", "start\nsync\nexpect " + Z +
                               " = \"1000\"\n"
                               "var Ch-1.intern<.aktuelle_maschine> = 2\nstart\nsync\nexpect " +
                               Z + " = \"2000\"\n");

    HeadlessRun run(project);
    EXPECT_EQ(run.code, 0) << run.said();
}

TEST(PanelOverBroker, TheStatusTellsAnOfflineMachineAndAnUnreachableBroker) {
    struct Case {
        const char* name;
        const char* state;
        const char* text;
    };
    // The two failing states end in "since " because a time follows that the test cannot know; the
    // live one must have an empty text.
    for (const Case& c : {Case{"publishing", "\"live\"", "\"text\": \"\""},
                          Case{"publisher killed", "\"offline\"", "Data source offline since "},
                          Case{"broker stopped", "\"disconnected\"", "No connection to the plant broker since "}}) {
        SCOPED_TRACE(c.name);
        Broker broker;
        TempDir machine;
        fs::create_directories(machine.path() / "Sheets");
        write_file(machine.path() / "Sheets" / "MAC01_1d.csv", shift_sheet("1000"));
        Process publisher = publish_sheets(broker, machine.path());
        Reader reader(broker, kPrefix + "/MAC01/#");
        // Both the state and the sheet must be on the broker before the case goes on. Without
        // that, a kill or a stop could come before the publisher had said it was online.
        ASSERT_TRUE(reader.last(kPrefix + "/MAC01/state", [](const MqttMessage& m) { return m.payload == "online"; }))
            << publisher.errors();
        ASSERT_TRUE(reader.last(kPrefix + "/MAC01/sheets/MAC01_1d"));
        // SIGKILL leaves the publisher no chance to report its end, so "offline" can only come
        // from the will it left with the broker.
        if (std::string(c.name) == "publisher killed") {
            publisher.signal(SIGKILL);
            // The will says so within 2 s.
            ASSERT_TRUE(reader.last(
                kPrefix + "/MAC01/state", [](const MqttMessage& m) { return m.payload == "offline"; }, 2s));
        }
        // Stopped before the panel starts, so this panel never had a connection; the next test
        // covers one that is lost while running.
        if (std::string(c.name) == "broker stopped") broker.stop();

        scenario_test::Project project;
        read_broker(project, broker);
        project.write("drive_c/WexolQEL/WQel.ini", "[M01]\r\nTopic=MAC01\r\n");
        const std::string status = status_after(project);
        EXPECT_NE(status.find(std::string("\"state\": ") + c.state), std::string::npos) << status;
        EXPECT_NE(status.find(c.text), std::string::npos) << status;
    }
}

// A running panel marks the lost broker on its own and, once the broker is back, shows the
// publisher's fresh data without the mark and without a restart.
TEST(PanelOverBroker, MarksTheLostBrokerAndShowsFreshDataWhenItIsBack) {
    Broker broker;
    TempDir machine;
    fs::create_directories(machine.path() / "Sheets");
    write_file(machine.path() / "Sheets" / "MAC01_1d.csv", shift_sheet("1000"));
    Process publisher = publish_sheets(broker, machine.path());
    scenario_test::Project project;
    read_broker(project, broker);
    project.write("Parameter/Program.ini",
                  "[Machine1]\r\nQELMainPictureStatus=1\r\n[Project]\r\nNumberOfAlarms=256\r\nNumberOfRejects=48\r\n");
    // The panel runs inside the test, not as a process with a script, so it lives through the stop
    // and the restart and can be asked in between.
    PanelRuntime panel(load_project(project.dir()));
    // A missing control or caption gives "(none)", which equals none of the expected counts and
    // shows up in the failure text.
    auto produced = [&] {
        const Control* z = panel.find("MainPicture/QEL_MainPictureExtEffi/Wert(11)");
        const Value* caption = z ? z->find_value("Caption") : nullptr;
        return caption ? to_text(*caption) : std::string("(none)");
    };
    std::istringstream script("start\nsync\n");
    ASSERT_EQ(run_script(panel, script).exit_code, 0);
    // Each try lets the panel settle before its state is read, so waiting also moves the panel on.
    auto settled_until = [&](const std::string& state, std::chrono::milliseconds limit) {
        return eventually(
            [&] {
                panel.settle();
                return panel.data_status().state == state;
            },
            limit);
    };
    ASSERT_TRUE(settled_until("live", 5s)) << panel.data_status().text << publisher.errors();
    EXPECT_EQ(produced(), "1000");

    broker.stop();
    ASSERT_TRUE(settled_until("disconnected", 10s)) << "within the keep-alive";
    EXPECT_EQ(panel.data_status().text.rfind("No connection to the plant broker since ", 0), 0u)
        << panel.data_status().text;

    // Changed while the broker is down: the publisher cannot deliver it yet, so the panel must
    // still show 1000.
    write_file(machine.path() / "Sheets" / "MAC01_1d.csv", shift_sheet("2000"));
    EXPECT_EQ(produced(), "1000") << "the last figures stay";

    // The restarted broker holds no sheets, so 2000 can only arrive if the publisher and the panel
    // both connect again by themselves.
    broker.restart();
    EXPECT_TRUE(eventually(
        [&] {
            panel.settle();
            // Both must hold in the same try, as the state may turn live before the new sheet has
            // been read.
            return panel.data_status().state == "live" && produced() == "2000";
        },
        35s))
        << panel.data_status().text << produced() << publisher.errors();
    EXPECT_EQ(panel.data_status().text, "");
    publisher.signal(SIGTERM);
    publisher.wait(5s);
}

TEST(PanelOverBroker, RefusesAtStartACredentialsFileOthersMayRead) {
    Broker broker;
    scenario_test::Project project;
    // The extra line goes into the project's Runtime.ini and names the file written next, which
    // lies in the project's folder.
    read_broker(project, broker, "Credentials=panel.account\n");
    project.write("panel.account", "user=panel\npassword=s3cret-never-shown\n");
    ::chmod((project.dir() / "panel.account").c_str(), 0640);
    // The script neither syncs nor shows anything: starting alone must be enough for the refusal.
    project.write("s.txt", "start\n");

    HeadlessRun run(project);
    // A run that gave no exit code counts as 0 here and fails the test, so a panel that hangs does
    // not pass for one that refuses.
    EXPECT_NE(run.code.value_or(0), 0);
    const std::string said = run.said();
    EXPECT_NE(said.find("panel.account"), std::string::npos) << said;
    // Searches for the beginning of the password only, so a shortened quotation of it is found
    // too.
    EXPECT_EQ(said.find("s3cret"), std::string::npos) << said;
}

}  // namespace
}  // namespace qel
