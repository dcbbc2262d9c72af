#pragma once

#include <curl/curl.h>

#include <string>

// libcurl, opened when the network is first used (dlopen of libcurl.so.4) rather than linked: a start maps neither
// it nor the two dozen libraries it brings (TLS, Kerberos, LDAP, SSH), and a machine without it still runs the game.
// The types and constants come from libcurl's header; the functions only through this table.
struct CurlLibrary {
  CURLcode (*global_init)(long flags) = nullptr;
  void (*global_cleanup)() = nullptr;
  CURL* (*easy_init)() = nullptr;
  CURLcode (*easy_setopt)(CURL* easy, CURLoption option, ...) = nullptr;
  CURLcode (*easy_getinfo)(CURL* easy, CURLINFO info, ...) = nullptr;
  void (*easy_cleanup)(CURL* easy) = nullptr;
  const char* (*easy_strerror)(CURLcode code) = nullptr;
  CURLM* (*multi_init)() = nullptr;
  CURLMcode (*multi_add_handle)(CURLM* multi, CURL* easy) = nullptr;
  CURLMcode (*multi_remove_handle)(CURLM* multi, CURL* easy) = nullptr;
  CURLMcode (*multi_perform)(CURLM* multi, int* running) = nullptr;
  CURLMsg* (*multi_info_read)(CURLM* multi, int* queued) = nullptr;
  CURLMcode (*multi_cleanup)(CURLM* multi) = nullptr;
  curl_mime* (*mime_init)(CURL* easy) = nullptr;
  curl_mimepart* (*mime_addpart)(curl_mime* mime) = nullptr;
  CURLcode (*mime_name)(curl_mimepart* part, const char* name) = nullptr;
  CURLcode (*mime_data)(curl_mimepart* part, const char* data, size_t size) = nullptr;
  CURLcode (*mime_filename)(curl_mimepart* part, const char* filename) = nullptr;
  CURLcode (*mime_type)(curl_mimepart* part, const char* mimetype) = nullptr;
  void (*mime_free)(curl_mime* mime) = nullptr;
};

inline constexpr const char* kCurlLibraryName = "libcurl.so.4";

// Opens `file` and looks up every function of the table. False, with `failure` saying what was missing, when the
// library or one of its functions cannot be found (the library is then closed again).
bool openCurlLibrary(const char* file, CurlLibrary& library, std::string& failure);
