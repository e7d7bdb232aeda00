#include "collection/mosquitto_library.h"

#include <dlfcn.h>

#include <mutex>
#include <string>

#include "collection/plant_link.h"

namespace qel {

namespace {

constexpr const char* kLibrary = "libmosquitto.so.1";

MosquittoLibrary load() {
    void* handle = ::dlopen(kLibrary, RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* why = ::dlerror();
        throw PlantLinkError(std::string("the MQTT library ") + kLibrary +
                             " cannot be loaded: " + (why ? why : "unknown error") + " (Debian package libmosquitto1)");
    }
    MosquittoLibrary lib;
#define QEL_MOSQUITTO_LOAD(name)                                             \
    lib.name = reinterpret_cast<decltype(lib.name)>(::dlsym(handle, #name)); \
    if (!lib.name) throw PlantLinkError(std::string("the MQTT library ") + kLibrary + " has no " #name);
    QEL_MOSQUITTO_FUNCTIONS(QEL_MOSQUITTO_LOAD)
#undef QEL_MOSQUITTO_LOAD
    lib.mosquitto_lib_init();
    return lib;  // the handle stays open: the library is used until the process ends
}

}  // namespace

const MosquittoLibrary& mosquitto_library() {
    static std::once_flag once;
    static MosquittoLibrary lib;
    std::call_once(once, [] { lib = load(); });
    return lib;
}

}  // namespace qel
