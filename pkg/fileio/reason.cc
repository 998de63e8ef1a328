// How a system's failure description reads in a failure line, the same on
// every system.
#include "fileio/fileio.h"

namespace fileio {
namespace {

bool Upper(char c) {
  return c >= 'A' && c <= 'Z';
}

bool Lower(char c) {
  return c >= 'a' && c <= 'z';
}

}  // namespace

std::string ReasonText(std::string_view description) {
  std::string reason(description);
  if (!reason.empty() && Upper(reason[0]) && (reason.size() == 1 || Lower(reason[1]))) {
    reason[0] = static_cast<char>(reason[0] - 'A' + 'a');
  }
  return reason;
}

}  // namespace fileio
