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
    virtual void ErrMessage(double& number, std::string& description, std::string& source,
                            const std::string& report, bool first) = 0;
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
    virtual unsigned long GetPrivateProfileStringA(const char* section, const char* key, const char* def,
                                                   char* buffer, unsigned long size, const char* file) = 0;
    virtual int WritePrivateProfileStringA(const char* section, const char* key, const char* value,
                                           const char* file) = 0;
};

// Reads a text file line by line; lines arrive as UTF-8 without their line end.
class LineReader {
public:
    virtual ~LineReader() = default;
    // False at the end of the file.
    virtual bool ReadLine(std::string& line) = 0;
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
};

// Texts of the panel's current language.
class LanguageTexts {
public:
    virtual ~LanguageTexts() = default;
    // The text of a key (a leading "@" is dropped); the key itself when it has no text.
    virtual std::string Text(const std::string& key) = 0;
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
};

}  // namespace qel
