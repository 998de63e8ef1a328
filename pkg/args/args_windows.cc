// The command line as Windows keeps it, in UTF-16, split as Windows
// programs split it and turned into UTF-8: non-ASCII paths and option
// values survive whatever the console's code page.
#define WIN32_LEAN_AND_MEAN
#define NOMINMAX
#include <windows.h>

#include <string_view>

#include "args/args.h"
#include "utf8/utf8.h"

namespace args {

std::vector<std::string> FromMain(int /*argc*/, char** /*argv*/) {
  const auto* line = reinterpret_cast<const char16_t*>(GetCommandLineW());
  std::vector<std::u16string> split = SplitCommandLine(line == nullptr ? u"" : line);
  std::vector<std::string> out;
  for (std::size_t i = 1; i < split.size(); ++i) {
    out.push_back(utf8::FromUtf16(split[i]));
  }
  return out;
}

}  // namespace args
