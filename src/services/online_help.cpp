/*
 * Keeps the help text on disk only, with no copy in the component: Init has to empty the file
 * before sections are appended, and Start reads back what has gathered there. The folder travels
 * in the caller's string, which Init fills and the later calls use.
 */
#include "services/online_help.h"

#include <filesystem>
#include <system_error>

#include "base/text.h"
#include "services/host_files.h"

namespace qel {

namespace {

class HelpComponent : public OnlineHelp {
public:
    explicit HelpComponent(HelpDesk& desk) : m_desk(desk) {}

    void Objekt(Control& picture) override { m_picture = &picture; }
    void Init(int16_t& position, std::string& folder, int16_t&) override {
        folder = m_desk.paths().ResolvePath("OnlineHelp");
        std::error_code ec;
        std::filesystem::create_directories(folder, ec);
        // Writing an empty text drops sections left from an earlier help. A folder that could not
        // be created also surfaces here, as ec is not examined.
        if (!replace_file_atomically(with_host_separators(folder + "\\OnlineHelp.txt"), ""))
            raise(err::PathNotFound, "OnlineHelp");
        position = 1;
    }
    void Start(int16_t&, std::string& folder) override {
        const std::string file = with_host_separators(folder + "\\OnlineHelp.txt");
        const WholeFile text = read_whole_file(file);
        if (!text.read()) raise(err::FileNotFound, "OnlineHelp");
        m_desk.log().add("help", {{"file", Value::text(file)}, {"text", Value::text(text.bytes)}});
        if (FrontEnd* f = m_desk.front_end()) f->show_help(file, text.bytes);
    }
    void Schluss(std::string& folder) override {
        std::error_code ec;
        // With ec, a file that is already gone raises nothing.
        std::filesystem::remove(with_host_separators(folder + "\\OnlineHelp.txt"), ec);
    }

private:
    HelpDesk& m_desk;
    Control* m_picture = nullptr;
};

}  // namespace

std::unique_ptr<OnlineHelp> HelpDesk::create() {
    if (!available) raise(err::ObjectNotSet, "OnlineHelp");
    return std::make_unique<HelpComponent>(*this);
}

}  // namespace qel
