// Sanitizer builds: the distribution's web engine deletes with a mismatched size and leaves
// its own, fontconfig's and udev's objects at exit. The programs that run the engine or
// Qt's fonts (the chart view program, the Qt test programs) waive exactly those; the
// library's code is checked without waivers by every other test program.
extern "C" const char* __asan_default_options() { return "new_delete_type_mismatch=0"; }
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libQt6WebEngineCore.so\nleak:libfontconfig.so\nleak:libudev.so\n";
}
