// The command line as the program's arguments in UTF-8, whatever form the
// system hands it over in.
#pragma once

#include <string>
#include <vector>

namespace args {

// The arguments after the program's name. `argc` and `argv` are main's;
// where the system keeps the command line in another encoding, it is read
// from there instead.
std::vector<std::string> FromMain(int argc, char** argv);

}  // namespace args
