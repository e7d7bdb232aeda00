// The sheet store's reader: which sheet file each topic of the connected links leads to,
// and the cells those links name, read once per check for every link of a file.
//
// Checks. Every deliver, refresh, connect and cell write begins a check. The first reading
// of a check decides whether it looks at the files; every later reading of the same check
// takes what that decision found, so all links of a file see one reading.
//
// A look locates every topic: one lstat when <Sheets>/<topic>.csv is a regular file,
// else as find_sheet does (the drive map resolves the name in Sheets, then in Archive)
// with a stat of the file found. When the links or the files they lead to changed, the
// cells each file's links name are found again and readings no link needs are dropped. A
// reading is then current when it is settled and its file's stamp is the stamp it was
// read with; otherwise the file is read again up to the last row needed, and only a text
// that differs from the text kept is parsed (a new version).
//
// Settled: the file was last modified or changed more than 100 ms before it was read.
// A write in the same tick of the file system's clock may leave size and times as they
// were, so the stamp of a file that has not settled proves nothing: it is read again at
// every look until it settles.
//
// The folder watch spares the looks. A check takes the last look's findings without a
// system call when the links are as they were, the watch is quiet since then, the last
// look found every topic watched and began less than 100 ms ago. A topic is watched when
// Sheets (and Archive, when there is one) is watched and the topic leads to no file, or
// to a file of one name (a single hard link, no symbolic link) directly in a watched
// folder under its plain name. The watch is not trusted for folders on network shares
// (not watched at all), for files with other names elsewhere, and for what it cannot see
// (a folder above renamed, a file bind-mounted into the folder): those are found by the
// next look, which the 100 ms bound forces. A watched folder renamed or removed is
// followed by its path (see folder_watch.h): the one put in its place is watched once
// its note is read, before the look that note causes. A folder that could not be watched
// at all (its parent missing too, out of watches) is tried again at most once a second.
//
// Opening: a sheet is opened without blocking and read only when it is a regular file
// (a FIFO at its name is an unreadable sheet); a symbolic link at its name is followed
// only to a file inside the same folder, so an entry swapped between the look and the
// open cannot show a file from elsewhere.
//
// The front end calls refresh() when the watch's descriptor is readable, and on a slow
// safety poll for all the watch cannot see. A delivery gives the cells the file held when
// it was last read, at most one look old; refresh() tells a link only when the cells its
// item names differ from those it last had.
#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "collection/csv.h"
#include "collection/folder_watch.h"
#include "collection/sheet_source.h"
#include "collection/sheet_store.h"

namespace qel {

// What stat says of a sheet file; equal stamps of a settled file mean the same content.
struct FileStamp {
    unsigned long long device = 0, inode = 0, size = 0, links = 0;
    long long modified_ns = 0, changed_ns = 0;
    bool operator==(const FileStamp&) const = default;
};

// The sheet file name in dir (matched as the drive map matches entries), empty when dir
// has none. An entry leading outside dir, such as a symbolic link, fails with 52.
[[nodiscard]] std::filesystem::path sheet_entry(const std::filesystem::path& dir, const std::string& name);
// The file a topic names: its entry in folder, else in archive, else <folder>/<topic>.csv.
// A refused topic, or an entry leading outside its folder, fails with 52.
[[nodiscard]] std::filesystem::path find_sheet(const std::filesystem::path& folder,
                                               const std::filesystem::path& archive, const std::string& topic);

class SheetReader : public SheetSource {
public:
    // The last parse of a sheet file that a connected link reads, of the cells its links
    // name; its sheet is null until read, and while the file cannot be read.
    struct Reading : SheetReading {
        SheetNeeds needs;         // of every connected link that reads the file
        FileStamp stamp;          // taken before the text was read
        bool settled = false;     // see above
        std::string text;         // the file up to the last needed row
        unsigned long check = 0;  // the check it was read in
        unsigned long look = 0;   // the last look it was found current in
    };

    SheetReader(std::filesystem::path folder, std::filesystem::path archive);

    // The items of the connected links, in connect order; the next check reads for them.
    void set_items(std::vector<ParsedItem> items) override;
    void begin_check() override { ++m_check; }
    // The topic's reading in this check, read now when it is the first of the check; null
    // when the topic has no sheet now, its entry may not be read or it is no connected item.
    const Reading* read(const std::string& topic) override;
    [[nodiscard]] Sheet sheet(const std::string& topic) const override;
    // The file was written by the store: its links take the new data at their next delivery.
    void written(const std::filesystem::path& file);
    // The sheet file of a topic now; empty when the topic or its entry may not be read.
    [[nodiscard]] std::filesystem::path locate(const std::string& topic) const;

    [[nodiscard]] size_t kept_sheets() const override;
    [[nodiscard]] unsigned long data_version(const std::string& topic) const override;
    [[nodiscard]] std::shared_ptr<const Sheet> read_cells(const std::string& topic) const override;
    [[nodiscard]] int descriptor() const override { return m_watch.descriptor(); }

private:
    // Where a topic of a connected link leads, as last located.
    struct Topic {
        std::filesystem::path plain;  // <folder>/<topic>.csv, what it leads to in the common case
        std::filesystem::path file;   // empty when there is no sheet
        FileStamp stamp;
        bool direct = false;         // file is the entry itself, no symbolic link
        Reading* reading = nullptr;  // of file
    };
    // The first reading of a check: trusts the watch or looks at the files.
    void arrange();
    // Locates a topic now; true when it leads to another file than before.
    bool find_topic(const std::string& name, Topic& topic) const;
    // Whether the folder watch sees every change of what the topic leads to.
    [[nodiscard]] bool watched(const std::string& name, const Topic& topic) const;
    // The cells every item names, by the file its topic leads to.
    void find_needs();

    std::filesystem::path m_folder;
    std::filesystem::path m_archive;
    std::vector<ParsedItem> m_items;
    unsigned long m_items_version = 1;
    unsigned long m_items_arranged = 0;       // the items version the needs were found for
    std::map<std::string, Reading> m_parsed;  // by the file's path
    std::map<std::string, Topic> m_topics;    // by topic
    unsigned long m_check = 1;
    unsigned long m_arranged = 0;  // the check of the last arrange
    unsigned long m_versions = 0;
    FolderWatch m_watch;
    unsigned long m_look = 0;    // counts the looks
    long long m_looked_ns = 0;   // when the last look began (steady clock)
    long long m_tried_ns = 0;    // when an unwatched folder was last tried
    bool m_all_watched = false;  // the watch saw every topic of the last look
    bool m_quiet = false;        // this check takes the last look's findings
};

}  // namespace qel
