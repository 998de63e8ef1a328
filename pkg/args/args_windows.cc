// The command line as Windows keeps it, in UTF-16, split as the C runtime
// splits it and turned into UTF-8: non-ASCII paths and option values
// survive whatever the console's code page.
#define WIN32_LEAN_AND_MEAN
#define NOMINMAX
#include <windows.h>

// After windows.h, which it needs.
#include <shellapi.h>

#include <string_view>

#include "args/args.h"
#include "utf8/utf8.h"

namespace args {

std::vector<std::string> FromMain(int argc, char** argv) {
  int count = 0;
  wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
  if (wide == nullptr) {
    return std::vector<std::string>(argv + 1, argv + argc);
  }
  std::vector<std::string> out;
  for (int i = 1; i < count; ++i) {
    out.push_back(utf8::FromUtf16(std::u16string_view(reinterpret_cast<const char16_t*>(wide[i]))));
  }
  LocalFree(wide);
  return out;
}

}  // namespace args
