// libmosquitto, loaded the first time a broker is used: a panel on the folder source never
// maps it, nor the TLS libraries it brings (some 1.7 MiB of a small panel's memory).
#pragma once

#include <mosquitto.h>

namespace qel {

// Every function of the library the plant link calls; one list, so that the table and its
// loading cannot disagree.
// clang-format off
#define QEL_MOSQUITTO_FUNCTIONS(X) \
    X(mosquitto_lib_init) \
    X(mosquitto_new) \
    X(mosquitto_destroy) \
    X(mosquitto_int_option) \
    X(mosquitto_threaded_set) \
    X(mosquitto_tls_set) \
    X(mosquitto_tls_opts_set) \
    X(mosquitto_username_pw_set) \
    X(mosquitto_will_set_v5) \
    X(mosquitto_connect_bind_async) \
    X(mosquitto_loop) \
    X(mosquitto_disconnect_v5) \
    X(mosquitto_subscribe_v5) \
    X(mosquitto_unsubscribe_v5) \
    X(mosquitto_publish_v5) \
    X(mosquitto_connect_v5_callback_set) \
    X(mosquitto_message_v5_callback_set) \
    X(mosquitto_subscribe_v5_callback_set) \
    X(mosquitto_publish_v5_callback_set) \
    X(mosquitto_property_add_string) \
    X(mosquitto_property_add_int32) \
    X(mosquitto_property_read_string) \
    X(mosquitto_property_free_all) \
    X(mosquitto_reason_string) \
    X(mosquitto_strerror)
// clang-format on

struct MosquittoLibrary {
#define QEL_MOSQUITTO_MEMBER(name) decltype(&::name) name = nullptr;
    QEL_MOSQUITTO_FUNCTIONS(QEL_MOSQUITTO_MEMBER)
#undef QEL_MOSQUITTO_MEMBER
};

// The library, loaded and initialised once; throws PlantLinkError naming it when it cannot
// be loaded or lacks a function.
[[nodiscard]] const MosquittoLibrary& mosquitto_library();

}  // namespace qel
