// Feeds arbitrary server answers to the online services' reading of them: the first three bytes choose libcurl's
// result code and the HTTP status, the rest is the body (the version file's text, or what a server sent instead).
// Every answer is judged as the version check and the upload judge it, and the texts the player would see are built.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "score/online.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) { return 0; }

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  HttpResult r;
  if (size >= 3) {
    r.code = data[0] % 100;                                  // libcurl's codes are below 100
    r.status = static_cast<long>((data[1] << 8 | data[2]) % 1000);  // 0 (no answer) to 999
    if (r.code != 0) r.reason = "libcurl says " + std::to_string(r.code);
    data += 3;
    size -= 3;
  } else {
    r.status = 200;
  }
  r.body.assign(reinterpret_cast<const char*>(data), size);

  const std::string problem = httpAnswerProblem(r);
  const VersionAnswer answer = readVersionAnswer(r);
  // Only a transfer that worked with a 2xx status and a number at the start is a version.
  if (answer.ok != (problem.empty() && parseVersionFile(r.body).has_value())) std::abort();
  if (answer.ok && (!std::isfinite(answer.version) || answer.version < 0 || !answer.problem.empty())) std::abort();
  if (!answer.ok && answer.problem.empty()) std::abort();
  if (problem.empty() && (r.code != 0 || r.status < 200 || r.status > 299)) std::abort();
  // The texts shown for it: printable, bounded whatever the body held.
  const std::string shown = answer.ok ? updateCheckText(answer.version) : versionCheckFailedText(answer.problem);
  for (const char c : answer.problem)
    if (static_cast<unsigned char>(c) < 32 || static_cast<unsigned char>(c) > 126) std::abort();
  if (shown.size() > 400 || uploadFailedText(problem).size() > 400) std::abort();
  return 0;
}
