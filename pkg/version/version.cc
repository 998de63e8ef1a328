#include "version/version.h"

#include <cstdio>
#include <ctime>
#include <string_view>

#ifndef RULESHIFT_VERSION
#define RULESHIFT_VERSION ""
#endif
#ifndef RULESHIFT_COMMIT
#define RULESHIFT_COMMIT ""
#endif
#ifndef RULESHIFT_DATE
#define RULESHIFT_DATE ""
#endif

namespace version {
namespace {

// Build stamps, process-wide; empty unless the build sets them.
std::string& Ver() {
  static std::string value{std::string_view(RULESHIFT_VERSION)};
  return value;
}
std::string& Commit() {
  static std::string value{std::string_view(RULESHIFT_COMMIT)};
  return value;
}
std::string& Date() {
  static std::string value{std::string_view(RULESHIFT_DATE)};
  return value;
}

#if defined(__linux__)
constexpr const char* kOS = "linux";
#elif defined(__APPLE__)
constexpr const char* kOS = "darwin";
#elif defined(_WIN32)
constexpr const char* kOS = "windows";
#else
constexpr const char* kOS = "unknown";
#endif

#if defined(__x86_64__) || defined(_M_X64)
constexpr const char* kArch = "amd64";
#elif defined(__aarch64__) || defined(_M_ARM64)
constexpr const char* kArch = "arm64";
#elif defined(__i386__) || defined(_M_IX86)
constexpr const char* kArch = "386";
#else
constexpr const char* kArch = "unknown";
#endif

// The current local time in RFC 3339 form, to the second.
std::string LocalNow() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char stamp[64];
  (void)std::strftime(stamp, sizeof stamp, "%Y-%m-%dT%H:%M:%S", &local);
  std::string text = stamp;
  long offset = local.tm_gmtoff;
  if (offset == 0) {
    return text + "Z";
  }
  char sign = offset < 0 ? '-' : '+';
  if (offset < 0) {
    offset = -offset;
  }
  char zone[48];
  (void)std::snprintf(zone, sizeof zone, "%c%02ld:%02ld", sign, offset / 3600, (offset / 60) % 60);
  return text + zone;
}

}  // namespace

std::string Info::String() const {
  return version + " " + commit + " " + kOS + "-" + kArch + " [" + date + "]";
}

Info GetInfo() {
  if (Ver().empty()) {
    Ver() = "0.0.0-dev";
  }
  if (Date().empty()) {
    Date() = LocalNow();
  }
  if (Commit().empty()) {
    Commit() = "undefined";
  }
  return Info{Ver(), Date(), Commit()};
}

}  // namespace version
