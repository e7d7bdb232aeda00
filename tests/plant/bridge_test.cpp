// A line's broker bridged to the plant's (line -> plant), as a plant joins its lines: a panel
// on the plant broker shows a machine that publishes on the line broker, and its end.
#include <gtest/gtest.h>

#include "plant/broker.h"
#include "plant/panel_run.h"
#include "scenario/fixture.h"

namespace qel {
namespace {

using namespace testing;

TEST(PlantBridge, APanelOnThePlantBrokerShowsAMachineOfTheLineBroker) {
    Broker plant;
    // The plant broker must be up first, since its port goes into this configuration. "out 1"
    // passes messages from the line to the plant only, at QoS 1.
    Broker line("allow_anonymous true\nconnection plant\naddress 127.0.0.1:" + std::to_string(plant.port()) +
                "\nbridge_protocol_version mqttv50\nnotifications false\ntopic " + kPrefix + "/# out 1\n");
    TempDir machine;
    fs::create_directories(machine.path() / "Sheets");
    write_file(machine.path() / "Sheets" / "MAC01_1d.csv", shift_sheet("1000"));
    Process publisher = publish_sheets(line, machine.path());
    Reader reader(plant, kPrefix + "/MAC01/#");
    const std::string state = kPrefix + "/MAC01/state";
    // The state and the sheet must have reached the plant broker before the panel starts, or its
    // single sync could run before there is anything to show.
    ASSERT_TRUE(reader.last(
        state, [](const MqttMessage& m) { return m.payload == "online"; }, 5s))
        << publisher.errors();
    ASSERT_TRUE(reader.last(kPrefix + "/MAC01/sheets/MAC01_1d", 5s));

    scenario_test::Project project;
    read_broker(project, plant);
    project.write("Parameter/Program.ini",
                  "[Machine1]\r\nQELMainPictureStatus=1\r\n[Project]\r\nNumberOfAlarms=256\r\nNumberOfRejects=48\r\n");
    // The expected "1000" is the value written into the sheet above, so it has come through the
    // line broker, the bridge and the panel.
    project.write("s.txt", "start\nsync\nexpect MainPicture/QEL_MainPictureExtEffi/Wert(11).Caption = \"1000\"\n");
    HeadlessRun shown(project);
    EXPECT_EQ(shown.code, 0) << shown.said();

    // SIGKILL leaves the publisher no chance to disconnect properly, so the line broker sends its
    // will, the "offline" state.
    publisher.signal(SIGKILL);
    ASSERT_TRUE(reader.last(
        state, [](const MqttMessage& m) { return m.payload == "offline"; }, 2s))
        << "the will crosses the bridge within 2 s";
    const std::string status = status_after(project);
    EXPECT_NE(status.find("\"state\": \"offline\""), std::string::npos) << status;
    EXPECT_NE(status.find("Data source offline since "), std::string::npos) << status;
}

}  // namespace
}  // namespace qel
