// The build's identity: version, commit and build date, stamped at build
// time, with defaults for a build that stamps nothing.
#pragma once

#include <string>

namespace version {

struct Info {
  std::string version;
  std::string date;
  std::string commit;

  // "<version> <commit> <os>-<arch> [<date>]", without a line feed.
  std::string String() const;
};

// Fills the stamps that are empty ("0.0.0-dev", the current local time,
// "undefined") and stores the defaults back, so later calls agree.
Info GetInfo();

}  // namespace version
