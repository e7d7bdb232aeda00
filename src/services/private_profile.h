// Our own private-profile functions with the Win32 names and behaviour: INI files of
// single-byte (Windows-1252) text, UTF-8 on this side. File names are host paths or
// drive paths through the caller's drive map. They never throw: a file that cannot be read
// gives the default, one that cannot be written gives 0.
#pragma once

#include "services/host_paths.h"
#include "shared/ports.h"

namespace qel {

// The key's value as a whole number: the leading decimal number of the value (optional
// sign, wrapping to 32 bits, so "-1" gives 0xFFFFFFFF), 0 for a value that does not start
// with one, def for a missing key or an empty value.
unsigned GetPrivateProfileIntA(const char* section, const char* key, int def, const char* file, const DriveMap& drives);

// Copies the key's value (def without its trailing blanks when the key is missing) into
// buffer, cut to size - 1 bytes at a character boundary and terminated; returns the
// bytes copied. Section and key names match without regard to case and blanks around
// them; a value in one pair of matching quotes loses them; the first of equal keys wins.
// A null section lists the section names, a null key the section's keys (each ended by
// a zero, the list by a second one). size 0 or a null buffer copies nothing.
unsigned long GetPrivateProfileStringA(const char* section, const char* key, const char* def, char* buffer,
                                       unsigned long size, const char* file, const DriveMap& drives);

// Sets key=value in section, creating file and section as needed: a new key goes at
// the end of its section, a new section at the end of the file; new lines end in CR LF
// and every other line stays as it was. The file is read, changed and replaced atomically
// under a lock on its folder, so writers in other processes lose nothing; a lock that
// another holder keeps for more than about two seconds fails the write. A null value
// deletes the key, a null key the whole section. Non-zero on success.
int WritePrivateProfileStringA(const char* section, const char* key, const char* value, const char* file,
                               const DriveMap& drives);

// The port, forwarding to the functions above with the runtime's drives.
class ProfileFunctions : public PrivateProfile {
public:
    explicit ProfileFunctions(const DriveMap& drives) : m_drives(drives) {}
    unsigned GetPrivateProfileIntA(const char* section, const char* key, int def, const char* file) override;
    unsigned long GetPrivateProfileStringA(const char* section, const char* key, const char* def, char* buffer,
                                           unsigned long size, const char* file) override;
    int WritePrivateProfileStringA(const char* section, const char* key, const char* value, const char* file) override;

private:
    const DriveMap& m_drives;
};

}  // namespace qel
