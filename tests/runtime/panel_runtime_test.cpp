#include <gtest/gtest.h>

#include "host/main_picture.h"
#include "runtime/panel_runtime.h"
#include "support/temp_project.h"

namespace qel {
namespace {

using testing::TempDir;
using testing::write_file;

// A small project of machine 1 with the standard picture.
class PanelRuntimeTest : public ::testing::Test {
protected:
    TempDir dir;
    void SetUp() override {
        write_file(dir.path() / "Runtime.ini",
                    "[Screen]\nTwipsPerPixelX=15\nTwipsPerPixelY=15\n[Drives]\nC=drive_c\nD=drive_d\n"
                    "[DataCollection]\nSheets=Sheets\n[Languages]\nCurrent=1\n1=English\n2=Deutsch\n"
                    "[Variables]\nCh-1.intern<.aktuelle_maschine>=1\nCh-1.intern<.angewaehlteschicht>=2\n"
                    "Ch-1.param_client<.hinter_bde>=false\nCh-1.param_client<.arabisch>=false\n"
                    "Ch-1.param_client<.formatdatum>=1\nparameter<.aufloesung>=1280\n"
                    "parameter<.maschinenbez_1>=\"Wrapper A\"\nparameter<.maschinenanzahl>=1\n"
                    "tr1<.dateforarchive>=\"\"\n");
        write_file(dir.path() / "Parameter" / "Program.ini", "[Machine1]\r\nQELMainPictureStatus=0\r\n");
        write_file(dir.path() / "drive_c" / "WexolQEL" / "WQel.ini", "[M01]\r\nTopic=MAC01\r\n");
        write_file(dir.path() / "Texts" / "2.txt", "Key=Taste\n");
    }
};

TEST_F(PanelRuntimeTest, RunsThePanelOverTheProject) {
    PanelRuntime panel(load_project(dir.path()));
    EXPECT_EQ(panel.host(), nullptr);
    EXPECT_EQ(panel.module().screen.TwipsProPixelX, 15.0f);
    EXPECT_EQ(as_value(panel.variables().ReadVariable("Ch-1.intern<.angewaehlteschicht>")), Value::number(2));

    panel.start();
    ASSERT_NE(panel.host(), nullptr);
    EXPECT_EQ(panel.find("MainPicture"), panel.host());
    EXPECT_EQ(panel.find("Other"), nullptr);
    EXPECT_FALSE(panel.click("MainPicture/NoSuchKey"));

    // The picture's two links subscribed to shift 2 under their names.
    std::vector<std::string> links;
    for (const auto* e : panel.log().of_kind("connect")) links.push_back(to_text(*e->field("link")));
    EXPECT_EQ(links, (std::vector<std::string>{"SchichtQel", "DatenQel"}));
    EXPECT_EQ(to_text(*panel.log().of_kind("connect")[0]->field("item")), "MAC01_2d!B7,B8-C8");

    // Standard picture: footer key 3 opens screen 1000 + 100 x machine + 3.
    panel.footer(3);
    auto opened = panel.log().of_kind("open-picture");
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(*opened[0]->field("screen"), Value::number(1103));

    panel.language(2);
    EXPECT_EQ(panel.texts().current(), 2);
    EXPECT_EQ(panel.texts().Text("@Key"), "Taste");

    panel.terminate();
    EXPECT_EQ(panel.host(), nullptr);
    EXPECT_EQ(panel.log().of_kind("disconnect").size(), 2u);
    EXPECT_TRUE(panel.sheets().connected_items().empty());
}

TEST_F(PanelRuntimeTest, DeliversSheetsToThePicture) {
    PanelRuntime panel(load_project(dir.path()));
    panel.sheets().set_cell("MAC01_2d", "B7", Value::date(serial_from_civil(2024, 6, 14)));
    panel.sheets().set_cell("MAC01_2d", "B8", Value::date(0.25));
    panel.sheets().set_cell("MAC01_2d", "C8", Value::date(14.0 / 24));
    panel.start();
    panel.deliver();
    // Whatever the picture shows, a delivery runs to its end and leaves no event behind.
    EXPECT_TRUE(panel.events().empty());
    EXPECT_TRUE(panel.log().of_kind("event-failure").empty());
    EXPECT_TRUE(panel.log().of_kind("settle-limit").empty());
}

}  // namespace
}  // namespace qel
