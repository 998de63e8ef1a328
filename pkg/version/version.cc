#include "version/version.h"

#include <cstdio>
#include <ctime>
#include <string_view>

#include "procctx/procctx.h"

#ifndef RULESHIFT_VERSION
#define RULESHIFT_VERSION ""
#endif
#ifndef RULESHIFT_COMMIT
#define RULESHIFT_COMMIT ""
#endif
#ifndef RULESHIFT_DATE
#define RULESHIFT_DATE ""
#endif
// The system and architecture the build is for, in lower case ("linux",
// "windows"; "amd64"), from the build.
#ifndef RULESHIFT_OS
#define RULESHIFT_OS "unknown"
#endif
#ifndef RULESHIFT_ARCH
#define RULESHIFT_ARCH "unknown"
#endif

namespace version {
namespace {

// Build stamps, process-wide; empty unless the build sets them.
std::string& VersionStamp() {
  static std::string value{std::string_view(RULESHIFT_VERSION)};
  return value;
}
std::string& CommitStamp() {
  static std::string value{std::string_view(RULESHIFT_COMMIT)};
  return value;
}
std::string& DateStamp() {
  static std::string value{std::string_view(RULESHIFT_DATE)};
  return value;
}

// The current local time in RFC 3339 form, to the second.
std::string LocalNow() {
  const procctx::LocalTime local = procctx::LocalNow();
  char stamp[64];
  (void)std::strftime(stamp, sizeof stamp, "%Y-%m-%dT%H:%M:%S", &local.time);
  std::string text = stamp;
  long offset = local.utc_offset;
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
  return version + " " + commit + " " + RULESHIFT_OS + "-" + RULESHIFT_ARCH + " [" + date + "]";
}

Info GetInfo() {
  if (VersionStamp().empty()) {
    VersionStamp() = "0.0.0-dev";
  }
  if (DateStamp().empty()) {
    DateStamp() = LocalNow();
  }
  if (CommitStamp().empty()) {
    CommitStamp() = "undefined";
  }
  return Info{VersionStamp(), DateStamp(), CommitStamp()};
}

}  // namespace version
