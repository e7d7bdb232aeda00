// The ports through which the library reaches the panel runtime. Each is a
// narrow interface; the runtime (src/runtime) supplies the real stand-ins and
// tests use the same ones. Every operation may fail by throwing RuntimeError.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/value.h"
#include "panel/language_texts.h"  // the port of the current language's texts

namespace qel {

// The runtime's process variables.
class HmiVariableService {
public:
    virtual ~HmiVariableService() = default;
    // Fails when the runtime does not know the name. Array variables
    // (such as "tr1<.chartstring>") read as an Array2D of one row.
    virtual Variant ReadVariable(const std::string& name) = 0;
    virtual void WriteVariable(const std::string& name, const Value& value) = 0;
};

// The runtime's project object.
class PathService {
public:
    virtual ~PathService() = default;
    // Full host path of a name relative to the HMI project ("Parameter\Program.ini").
    // Fails for a name that would leave the project folder.
    virtual std::string ResolvePath(const std::string& name) = 0;
    // Asks the runtime to change to another screen.
    virtual void OpenPicture(int16_t screen) = 0;
};

// The runtime's error display; one object lives from the first report to its close.
class ErrorMessageService {
public:
    virtual ~ErrorMessageService() = default;
    virtual void ErrMessage(double& number, std::string& description, std::string& source, const std::string& report,
                            bool first) = 0;
    // The same report, naming the place the failing value came from ("" for none).
    virtual void ErrMessageAt(double& number, std::string& description, std::string& source, const std::string& report,
                              bool first, const std::string& where) {
        (void)where;
        ErrMessage(number, description, source, report, first);
    }
    virtual void CloseMe() = 0;
};

// Modal message boxes with an OK button; returns when the operator closed the box.
class MessageService {
public:
    virtual ~MessageService() = default;
    virtual void MsgBox(const std::string& text) = 0;
};

// Lets the runtime's pending user-interface events run once.
class EventPump {
public:
    virtual ~EventPump() = default;
    virtual void DoEvents() = 0;
};

// A subscription to one item of the data collection (topic "!" ranges).
class ShiftDataLink {
public:
    virtual ~ShiftDataLink() = default;
    virtual void Connect(const std::string& item, int32_t a, int32_t b) = 0;
    virtual void Disconnect() = 0;
    // The part's cells of the last delivery as an array indexed (column, row).
    virtual Variant ReadPart(int32_t part, int32_t mode, int32_t a, int32_t b) = 0;
    // Raised on the user-interface thread when the item's values are there.
    std::function<void()> OnNewData;
    // The picture's name for the link ("SchichtQel", "DatenQel"), shown in the runtime's log.
    std::string Name;
};

class ShiftDataLinkFactory {
public:
    virtual ~ShiftDataLinkFactory() = default;
    virtual std::unique_ptr<ShiftDataLink> CreateLink() = 0;
};

class TraceLog {
public:
    virtual ~TraceLog() = default;
    virtual void Write(const std::string& line) = 0;
};

// The Win32 private-profile functions (single-byte text at the file; UTF-8 here).
class PrivateProfile {
public:
    virtual ~PrivateProfile() = default;
    virtual unsigned GetPrivateProfileIntA(const char* section, const char* key, int def, const char* file) = 0;
    virtual unsigned long GetPrivateProfileStringA(const char* section, const char* key, const char* def, char* buffer,
                                                   unsigned long size, const char* file) = 0;
    virtual int WritePrivateProfileStringA(const char* section, const char* key, const char* value,
                                           const char* file) = 0;
};

// Where a step that ended by a standard-library exception leaves that exception's text.
class ExceptionLog {
public:
    virtual ~ExceptionLog() = default;
    virtual void Record(const std::string& procedure, const std::string& what) = 0;
};

// Reads a text file line by line; lines arrive as UTF-8 without their line end.
class LineReader {
public:
    virtual ~LineReader() = default;
    // False at the end of the file.
    virtual bool ReadLine(std::string& line) = 0;
};

// Appends lines to a text file opened for appending.
class LineWriter {
public:
    virtual ~LineWriter() = default;
    // Writes line followed by carriage return and line feed.
    virtual void WriteLine(const std::string& line) = 0;
    virtual void Close() = 0;
};

// The platform's files: paths are host paths or drive paths ("C:\WexolQEL\WQel.ini").
class FileSystem {
public:
    virtual ~FileSystem() = default;
    virtual bool FolderExists(const std::string& path) = 0;
    // Fails with File not found (53) when the file cannot be opened.
    virtual std::unique_ptr<LineReader> OpenText(const std::string& path) = 0;
    // Fails with 53 for a missing file and Invalid picture (481) for one that is no picture.
    virtual void CheckPicture(const std::string& path) = 0;
    // Writes a whole text file (UTF-8 inside, single-byte at the file), replacing it.
    virtual void WriteText(const std::string& path, const std::string& content) = 0;
    // Opens a text file for appending, creating it when it is missing; fails when it cannot be
    // opened (a file system that cannot append fails with Path/File access error, 75).
    virtual std::unique_ptr<LineWriter> OpenAppend(const std::string& path) {
        (void)path;
        raise(err::PathFileAccess);
    }
};

// The archive of the data collection as the shift selector offers it.
struct ArchivedShift {
    std::string result;  // the selector's result text for this shift
    double date = 0;     // date value of the shift's day
    int shift = 0;       // shift number
};
class ShiftArchive {
public:
    virtual ~ShiftArchive() = default;
    // Archived shifts of a machine not older than max_days, newest first.
    virtual std::vector<ArchivedShift> List(const std::string& folder, const std::string& machine_name,
                                            const std::string& type_suffix, int max_days) = 0;
};

class Control;

// The page document of a browser: the page that completed last.
class BrowserDocument {
public:
    virtual ~BrowserDocument() = default;
    [[nodiscard]] virtual std::string Title() = 0;
    // The page's background colour (0x00BBGGRR).
    virtual void SetBackground(int32_t colour) = 0;
};

// The platform's embedded web browser. One navigation at a time: a new Navigate
// replaces the one still loading. NavigateComplete2 is raised on the user-interface
// thread with the address the page completed at (after a redirect: another one).
class Browser {
public:
    virtual ~Browser() = default;
    [[nodiscard]] virtual bool Busy() = 0;
    virtual void Stop() = 0;
    virtual void Navigate(const std::string& url) = 0;
    // Fails with 91 while no page has completed.
    [[nodiscard]] virtual std::shared_ptr<BrowserDocument> Document() = 0;
    std::function<void(const std::string& url)> NavigateComplete2;
};

class BrowserFactory {
public:
    virtual ~BrowserFactory() = default;
    // The engine behind the browser control `where` (placement and visibility are the
    // control's; a front end shows the page there).
    virtual std::unique_ptr<Browser> CreateBrowser(const Control& where) = 0;
};

// The online help component, driven in the order Objekt, Init, Start, Schluss.
class OnlineHelp {
public:
    virtual ~OnlineHelp() = default;
    virtual void Objekt(Control& picture) = 0;
    // Fills in the first free section number and the help folder, where the
    // requesters append their sections to "OnlineHelp.txt".
    virtual void Init(int16_t& position, std::string& folder, int16_t& resolution) = 0;
    // Shows the help of the described areas; returns when the operator ends it.
    virtual void Start(int16_t& position, std::string& folder) = 0;
    virtual void Schluss(std::string& folder) = 0;
};

// Every port the library uses. Pointers are borrowed; the runtime owns the services.
struct Services {
    HmiVariableService* variables = nullptr;
    PathService* paths = nullptr;
    // Creates the error display on the first report after a close.
    std::function<std::unique_ptr<ErrorMessageService>()> create_error_display;
    MessageService* messages = nullptr;
    EventPump* events = nullptr;
    ShiftDataLinkFactory* links = nullptr;
    TraceLog* trace = nullptr;
    PrivateProfile* profile = nullptr;
    FileSystem* files = nullptr;
    LanguageTexts* texts = nullptr;
    ShiftArchive* archive = nullptr;
    ExceptionLog* exceptions = nullptr;  // none: the texts are not kept
    BrowserFactory* browsers = nullptr;
    // Creates the help component "WexolOnlineHelp.OnlineHelp"; fails when it cannot.
    std::function<std::unique_ptr<OnlineHelp>()> create_help;
};

}  // namespace qel
