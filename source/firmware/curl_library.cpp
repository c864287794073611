/*
 * Opens libcurl at run time and fills a table with the addresses of the functions the transfers
 * use. LoadedCurl runs Load once per process; Load opens the library, has ResolveAll look up each
 * name, and initialises libcurl only when the table is complete. The outcome and its reason are
 * kept in statics, so later callers get the same answer without another attempt.
 */
#include "curl_library.h"

#include <dlfcn.h>

#include <mutex>

namespace {

const char* const kCurlLibrary = "libcurl.so.4";

// The type is deduced from the table's member, so the cast matches libcurl's own declaration. Only
// the first missing name is kept in `why`.
template <typename Function>
bool Resolve(void* library, const char* name, Function& function, std::string& why)
{
    function = reinterpret_cast<Function>(dlsym(library, name));
    if (!function && why.empty())
        why = std::string(kCurlLibrary) + " has no " + name;
    return function != nullptr;
}

bool ResolveAll(void* library, CurlFunctions& f, std::string& why)
{
    // The &= does not short-circuit, so the remaining names are looked up even after one is
    // missing.
    bool all = true;
    all &= Resolve(library, "curl_global_init", f.global_init, why);
    all &= Resolve(library, "curl_easy_init", f.easy_init, why);
    all &= Resolve(library, "curl_easy_cleanup", f.easy_cleanup, why);
    all &= Resolve(library, "curl_easy_setopt", f.easy_setopt, why);
    all &= Resolve(library, "curl_easy_getinfo", f.easy_getinfo, why);
    all &= Resolve(library, "curl_easy_strerror", f.easy_strerror, why);
    all &= Resolve(library, "curl_free", f.free, why);
    all &= Resolve(library, "curl_multi_init", f.multi_init, why);
    all &= Resolve(library, "curl_multi_cleanup", f.multi_cleanup, why);
    all &= Resolve(library, "curl_multi_add_handle", f.multi_add_handle, why);
    all &= Resolve(library, "curl_multi_remove_handle", f.multi_remove_handle, why);
    all &= Resolve(library, "curl_multi_perform", f.multi_perform, why);
    all &= Resolve(library, "curl_multi_poll", f.multi_poll, why);
    all &= Resolve(library, "curl_multi_info_read", f.multi_info_read, why);
    all &= Resolve(library, "curl_url", f.url, why);
    all &= Resolve(library, "curl_url_cleanup", f.url_cleanup, why);
    all &= Resolve(library, "curl_url_set", f.url_set, why);
    all &= Resolve(library, "curl_url_get", f.url_get, why);
    return all;
}

// The library stays loaded for the rest of the program: its global state
// (TLS, name resolution) is set up once, and handles may outlive any caller.
bool Load(CurlFunctions& functions, std::string& why)
{
    // RTLD_NOW binds the library's undefined symbols here, so a broken dependency fails the open
    // instead of a later transfer. RTLD_LOCAL keeps its symbols out of later lookups by other
    // libraries.
    void* library = dlopen(kCurlLibrary, RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        const char* error = dlerror();
        why = error ? error : std::string("cannot open ") + kCurlLibrary;
        return false;
    }
    if (!ResolveAll(library, functions, why))
        return false;
    if (functions.global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) {
        why = std::string(kCurlLibrary) + " could not initialise itself";
        return false;
    }
    return true;
}

} // namespace

CurlFunctions* LoadedCurl(std::string& why)
{
    static CurlFunctions functions;
    static std::string failure;
    static bool loaded = false;
    static std::once_flag once;
    // Concurrent first callers wait here until the load is finished. A failed load is not tried
    // again.
    std::call_once(once, [] { loaded = Load(functions, failure); });
    why = failure;
    return loaded ? &functions : nullptr;
}
