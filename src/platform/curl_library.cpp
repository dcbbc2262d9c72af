/*
 * Opens libcurl at run time and fills a table with its functions, so that callers reach the
 * library only through pointers. lookUp resolves one name, and openCurlLibrary runs it for the
 * whole table, gathering the results in one flag and one failure text. The caller's table is
 * written only after every lookup has succeeded.
 */
#include "platform/curl_library.h"

#include <dlfcn.h>

namespace {
// F is deduced from the table's field, so the symbol is cast to exactly that field's type. When
// several names are missing, `failure` keeps the first.
template <class F>
bool lookUp(void* handle, const char* name, F& function, std::string& failure) {
  void* symbol = dlsym(handle, name);
  if (symbol == nullptr) {
    if (failure.empty()) failure = std::string("it has no ") + name;
    return false;
  }
  function = reinterpret_cast<F>(symbol);
  return true;
}
}  // namespace

bool openCurlLibrary(const char* file, CurlLibrary& library, std::string& failure) {
  // lookUp writes only into an empty text, so a message left by an earlier call would hide the new
  // one.
  failure.clear();
  void* handle = dlopen(file, RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    const char* reason = dlerror();
    failure = reason != nullptr ? reason : std::string(file) + " could not be opened";
    return false;
  }
  // Filled locally, so that a failed lookup leaves the caller's `library` as it was.
  CurlLibrary l;
  bool ok = true;
  ok &= lookUp(handle, "curl_global_init", l.global_init, failure);
  ok &= lookUp(handle, "curl_global_cleanup", l.global_cleanup, failure);
  ok &= lookUp(handle, "curl_easy_init", l.easy_init, failure);
  ok &= lookUp(handle, "curl_easy_setopt", l.easy_setopt, failure);
  ok &= lookUp(handle, "curl_easy_getinfo", l.easy_getinfo, failure);
  ok &= lookUp(handle, "curl_easy_cleanup", l.easy_cleanup, failure);
  ok &= lookUp(handle, "curl_easy_strerror", l.easy_strerror, failure);
  ok &= lookUp(handle, "curl_multi_init", l.multi_init, failure);
  ok &= lookUp(handle, "curl_multi_add_handle", l.multi_add_handle, failure);
  ok &= lookUp(handle, "curl_multi_remove_handle", l.multi_remove_handle, failure);
  ok &= lookUp(handle, "curl_multi_perform", l.multi_perform, failure);
  ok &= lookUp(handle, "curl_multi_info_read", l.multi_info_read, failure);
  ok &= lookUp(handle, "curl_multi_cleanup", l.multi_cleanup, failure);
  ok &= lookUp(handle, "curl_mime_init", l.mime_init, failure);
  ok &= lookUp(handle, "curl_mime_addpart", l.mime_addpart, failure);
  ok &= lookUp(handle, "curl_mime_name", l.mime_name, failure);
  ok &= lookUp(handle, "curl_mime_data", l.mime_data, failure);
  ok &= lookUp(handle, "curl_mime_filename", l.mime_filename, failure);
  ok &= lookUp(handle, "curl_mime_type", l.mime_type, failure);
  ok &= lookUp(handle, "curl_mime_free", l.mime_free, failure);
  if (!ok) {
    dlclose(handle);
    return false;
  }
  // Kept open for the rest of the process: libcurl's global state lives in it.
  library = l;
  return true;
}
