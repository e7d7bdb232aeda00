/*
 * Plays a browser without drawing anything. Navigate logs the address, asks the factory object for
 * the page's title and final address, and posts the completion to the event queue, so the document
 * appears only when events run. A navigation number, raised by Navigate and Stop, lets a late
 * completion see that it is out of date. The browsers use their factory object by reference, so it
 * must outlive them.
 */
#include "services/headless_browser.h"

#include "base/text.h"
#include "services/host_files.h"
#include "shared/file_address.h"

namespace qel {

namespace {

class HeadlessDocument : public BrowserDocument {
public:
    explicit HeadlessDocument(std::string title) : m_title(std::move(title)) {}
    std::string Title() override { return m_title; }
    void SetBackground(int32_t colour) override { m_background = colour; }

private:
    std::string m_title;
    int32_t m_background = 0xFFFFFF;
};

class HeadlessBrowser : public Browser {
public:
    explicit HeadlessBrowser(HeadlessBrowsers& owner) : m_owner(owner), m_alive(std::make_shared<bool>(true)) {}
    ~HeadlessBrowser() override { *m_alive = false; }

    bool Busy() override { return m_loading; }
    void Stop() override {
        m_loading = false;
        ++m_navigation;  // the page still on its way is dropped
    }
    void Navigate(const std::string& url) override {
        m_owner.log().add("navigate", {{"url", Value::text(url)}});
        // Raised before the page is looked up, so an earlier page on its way is dropped even when
        // this address never completes.
        const uint64_t navigation = ++m_navigation;
        std::string title, done;
        // A file is read here, during the call; only its completion is delayed.
        if (!m_owner.page_for(url, title, done)) {
            m_loading = true;  // never completes
            return;
        }
        m_loading = true;
        std::weak_ptr<bool> alive = m_alive;
        m_owner.events().post([this, alive, navigation, title, done] {
            // The expiry test comes first: m_navigation may only be read while the browser still
            // exists.
            if (alive.expired() || navigation != m_navigation) return;
            m_loading = false;
            m_document = std::make_shared<HeadlessDocument>(title);
            // Called last, so the handler already finds the new document and Busy false, and may
            // navigate again.
            if (NavigateComplete2) NavigateComplete2(done);
        });
    }
    std::shared_ptr<BrowserDocument> Document() override {
        // Fails until the first page has completed; during a later navigation the previous
        // document is still returned.
        if (!m_document) raise(err::ObjectNotSet);
        return m_document;
    }

private:
    HeadlessBrowsers& m_owner;
    std::shared_ptr<bool> m_alive;
    uint64_t m_navigation = 0;
    bool m_loading = false;
    std::shared_ptr<BrowserDocument> m_document;
};

}  // namespace

std::unique_ptr<Browser> HeadlessBrowsers::CreateBrowser(const Control&) {
    return std::make_unique<HeadlessBrowser>(*this);
}

bool HeadlessBrowsers::page_for(const std::string& url, std::string& title, std::string& done_url) {
    // Searched from the back so that later answers win; an empty prefix matches every address.
    for (auto it = m_answers.rbegin(); it != m_answers.rend(); ++it)
        if (url.compare(0, it->prefix.size(), it->prefix) == 0) {
            title = it->title;
            done_url = it->done_url.empty() ? url : it->done_url;
            return true;
        }
    const std::optional<FileAddress> file = parse_file_address(url);
    if (!file) return false;
    // A name of the project that would leave it fails with 52.
    const std::string host_path = file->on_host ? file->path : m_paths.ResolvePath(file->path);
    // A file that cannot be read completes with the engine's error page, which has no title.
    title = html_title(read_whole_file(host_path).bytes);
    done_url = url;
    return true;
}

std::string html_title(const std::string& html) {
    // Tags are found in the upper-case copy and the text is cut from the original, which relies on
    // both having the same byte positions.
    const std::string upper = to_upper(html);
    size_t open = upper.find("<TITLE");
    if (open == std::string::npos) return {};
    // The tag may carry attributes, so the text starts after its closing bracket.
    open = upper.find('>', open);
    if (open == std::string::npos) return {};
    const size_t close = upper.find("</TITLE", open);
    if (close == std::string::npos) return {};
    std::string raw(trim(std::string_view(html).substr(open + 1, close - open - 1)));
    std::string out;
    static constexpr std::pair<std::string_view, char> kEntities[] = {
        {"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&#39;", '\''}};
    // One pass, so replaced text is not read again: "&amp;lt;" becomes "&lt;" and not "<". In "A
    // &amp; B" the match at 2 moves i to 6, and the loop's own step goes on to the space at 7.
    for (size_t i = 0; i < raw.size(); ++i) {
        bool replaced = false;
        for (const auto& [entity, c] : kEntities)
            if (raw.compare(i, entity.size(), entity) == 0) {
                out += c;
                i += entity.size() - 1;
                replaced = true;
                break;
            }
        if (!replaced) out += raw[i];
    }
    return out;
}

}  // namespace qel
