// libcurl, opened on the first transfer instead of at program start.
//
// Linked to the program, libcurl and the two dozen libraries it needs (TLS,
// Kerberos, LDAP, ...) are loaded, relocated and initialised at every start,
// although most sessions never go on line: that is some 10 ms of the time to
// the first window and 5 MiB of memory. The transfers call libcurl through
// this table of its functions instead, filled once from libcurl.so.4.
#pragma once

#include <curl/curl.h>

#include <string>

struct CurlFunctions {
    decltype(&curl_global_init) global_init = nullptr;
    decltype(&curl_easy_init) easy_init = nullptr;
    decltype(&curl_easy_cleanup) easy_cleanup = nullptr;
    decltype(&curl_easy_setopt) easy_setopt = nullptr;
    decltype(&curl_easy_getinfo) easy_getinfo = nullptr;
    decltype(&curl_easy_strerror) easy_strerror = nullptr;
    decltype(&curl_free) free = nullptr;
    decltype(&curl_multi_init) multi_init = nullptr;
    decltype(&curl_multi_cleanup) multi_cleanup = nullptr;
    decltype(&curl_multi_add_handle) multi_add_handle = nullptr;
    decltype(&curl_multi_remove_handle) multi_remove_handle = nullptr;
    decltype(&curl_multi_perform) multi_perform = nullptr;
    decltype(&curl_multi_poll) multi_poll = nullptr;
    decltype(&curl_multi_info_read) multi_info_read = nullptr;
    decltype(&curl_url) url = nullptr;
    decltype(&curl_url_cleanup) url_cleanup = nullptr;
    decltype(&curl_url_set) url_set = nullptr;
    decltype(&curl_url_get) url_get = nullptr;
};

// The library's functions, loaded and initialised (curl_global_init) on the
// first call from any thread; null when libcurl cannot be opened or lacks one
// of them, with the reason in `why`. The table lives as long as the program.
// It is writable so that a test can stand in for one function.
CurlFunctions* LoadedCurl(std::string& why);
