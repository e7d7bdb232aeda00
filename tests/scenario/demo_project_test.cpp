// The demo project holds what the efficiency picture and its window parts load: texts in
// the three languages, key symbols and backgrounds for every screen size, and settings
// that agree with each other.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "fixture.h"
#include "services/language.h"
#include "services/private_profile.h"
#include "services/project.h"

namespace qel {
namespace {

namespace fs = std::filesystem;

using scenario_test::demo_project;

// Width and height from a picture file's header (BMP or GIF); 0 x 0 when it is neither.
struct PictureSize {
    int width = 0, height = 0;
};

PictureSize picture_size(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::vector<unsigned char> h(26, 0);
    in.read(reinterpret_cast<char*>(h.data()), static_cast<std::streamsize>(h.size()));
    auto le = [&](size_t at, int bytes) {
        uint32_t v = 0;
        for (int i = bytes - 1; i >= 0; --i) v = v << 8 | h[at + static_cast<size_t>(i)];
        return v;
    };
    if (h[0] == 'B' && h[1] == 'M') {
        const auto height = static_cast<int32_t>(le(22, 4));
        return {static_cast<int>(le(18, 4)), height < 0 ? -height : height};
    }
    if (h[0] == 'G' && h[1] == 'I' && h[2] == 'F') return {static_cast<int>(le(6, 2)), static_cast<int>(le(8, 2))};
    return {};
}

// Every key whose text the efficiency picture, its window parts, their help entries and the
// chart view look up.
std::vector<std::string> efficiency_keys() {
    std::vector<std::string> keys = {"@QEL_MainPicture.0", "QEL_ProductionChart.1"};
    for (int group : {10, 20, 40}) keys.push_back("QEL_MainPicture.Effi." + std::to_string(group));
    for (int first : {11, 21, 41})
        for (int i = first; i <= (first == 11 ? 15 : first == 21 ? 29 : 43); ++i)
            keys.push_back("QEL_MainPicture.Effi." + std::to_string(i));
    for (int i = 100; i <= 150; i += 10) keys.push_back("QEL_MainPicture.Effi." + std::to_string(i));
    for (int i = 205; i <= 207; ++i) keys.push_back("QEL_MainPicture.Effi." + std::to_string(i));
    return keys;
}

TEST(DemoProject, EveryKeyOfTheEfficiencyPictureHasTextsInAllThreeLanguages) {
    const ProjectConfig config = load_project(demo_project());
    LanguageStore texts(demo_project() / "Texts", 1, config.languages);
    for (int language = 1; language <= 3; ++language) {
        texts.set_current(language);
        for (const std::string& key : efficiency_keys()) {
            const std::string text = texts.Text(key);
            EXPECT_FALSE(text.empty() || text == key.substr(key[0] == '@' ? 1 : 0)) << key << " in " << language;
        }
    }
    // The Arabic texts are written in Arabic letters (two-byte UTF-8 from U+0600), right to left.
    texts.set_current(3);
    EXPECT_TRUE(texts.right_to_left());
    for (const std::string& key : efficiency_keys()) {
        const std::string text = texts.Text(key);
        const bool arabic = text.find_first_of("\xD8\xD9\xDA\xDB") != std::string::npos;
        EXPECT_TRUE(arabic) << key << ": " << text;
    }
    texts.set_current(1);
    EXPECT_FALSE(texts.right_to_left());
}

TEST(DemoProject, EveryPictureOfTheEfficiencyPictureIsThereAtEverySize) {
    const fs::path lib = demo_project() / "QEL_MainPictureExt";
    const struct {
        int width, height;
        int key_pixels;    // the efficiency keys' height
        int shift_pixels;  // the shift keys' height
    } screens[] = {{800, 600, 255 / 15, 27}, {1024, 768, 435 / 15, 44}, {1280, 1024, 435 / 15, 44}};
    for (const auto& screen : screens) {
        const std::string res = std::to_string(screen.width);
        for (const char* scheme : {"Effi_H_", "Effi_F_"}) {
            SCOPED_TRACE(scheme + res);
            const PictureSize size = picture_size(lib / ("QEL_MainPictureExt" + std::string(scheme) + res + ".bmp"));
            EXPECT_EQ(size.width, screen.width);
            EXPECT_EQ(size.height, screen.height);
        }
        for (const char* key :
             {"Info_", "Clock_", "Procent_", "Number_", "EffiUp_", "EffiDown_", "EffiPl_", "EffiMi_"}) {
            SCOPED_TRACE(key + res);
            const PictureSize size = picture_size(lib / ("QEL_MainPictureExt" + std::string(key) + res + ".gif"));
            EXPECT_GT(size.height, 0);
            EXPECT_LT(size.height, screen.key_pixels) << "the symbol fits its key";
        }
        const PictureSize more = picture_size(lib / ("QEL_MainPictureExtMore_" + res + ".gif"));
        EXPECT_GT(more.height, 0) << res;
        EXPECT_LT(more.height, screen.shift_pixels) << res;
    }
}

// The settings the efficiency picture reads together: the picture choice is written out,
// the lists have their rows, and the chart template names the machine's serial number.
TEST(DemoProject, TheSettingsAgreeWithEachOther) {
    const std::string program = (demo_project() / "Parameter" / "Program.ini").string();
    const auto status =
        static_cast<int>(GetPrivateProfileIntA("Machine1", "QELMainPictureStatus", -1, program.c_str(), DriveMap{}));
    EXPECT_GE(status, 0) << "a missing entry would choose the efficiency picture silently";
    EXPECT_LE(status, 3);
    EXPECT_GE(static_cast<int>(GetPrivateProfileIntA("Project", "NumberOfAlarms", 0, program.c_str(), DriveMap{})),
              256);
    EXPECT_GE(static_cast<int>(GetPrivateProfileIntA("Project", "NumberOfRejects", 0, program.c_str(), DriveMap{})),
              48);

    char serial[64];
    GetPrivateProfileStringA("M01", "SerialNo", "", serial, sizeof serial,
                             (demo_project() / "C" / "WexolQEL" / "WQel.ini").string().c_str(), DriveMap{});
    ASSERT_STRNE(serial, "");
    const ProjectConfig config = load_project(demo_project());
    std::string chart;
    for (const auto& [name, value] : config.variables) {
        if (name != "tr1<.chartstring>") continue;
        ASSERT_TRUE(std::holds_alternative<Array2D>(value));
        const Array2D& a = std::get<Array2D>(value);
        EXPECT_LE(a.columns(), 125);
        for (int i = 0; i < a.columns(); ++i) {
            const int n = static_cast<int>(to_double(a.at(i, 0)));
            if ((n & 0xFF) == 0) break;
            chart += static_cast<char>(n & 0xFF);
            if ((n & 0xFF00) == 0) break;
            chart += static_cast<char>(n >> 8 & 0xFF);
        }
    }
    EXPECT_NE(chart.find('?'), std::string::npos) << chart;
    EXPECT_NE(chart.find("M1=" + std::string(serial) + ";"), std::string::npos) << chart;
}

}  // namespace
}  // namespace qel
