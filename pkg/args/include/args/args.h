// The command line as the program's arguments in UTF-8, whatever form the
// system hands it over in.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace args {

// The arguments after the program's name. `argc` and `argv` are main's;
// where the system keeps the command line in another encoding, it is read
// from there instead.
std::vector<std::string> FromMain(int argc, char** argv);

// A Windows command line split into arguments, the program's name first,
// as today's C runtime splits it. The name: double quotes only switch
// quoting on and off, backslashes are plain, a blank or tab outside quotes
// ends it, and a line that starts with a blank gives an empty name. Every
// argument after it: blanks and tabs separate arguments outside double
// quotes; backslashes are plain unless they stand before a quote, where each
// pair gives one backslash and an odd one makes the quote plain; a doubled
// quote inside quotes gives one quote and the quoted part goes on.
std::vector<std::u16string> SplitCommandLine(std::u16string_view line);

}  // namespace args
