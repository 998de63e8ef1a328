// A small declarative command-line layer: flags are declared once (name,
// short form, help text, default, allowed values, exclusion groups) and bound
// to the fields of a record; reading, the help screen and every parse error
// are driven by that table.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "failure/failure.h"

namespace cli {

class Flag {
 public:
  // A flag that takes one text value, named after the record field it fills
  // ("PolicyName" gives --policy-name).
  static Flag Text(std::string_view field, std::string* target);
  // A flag that is on or off.
  static Flag Switch(std::string_view field, bool* target);

  // Overrides the long name derived from the field name.
  Flag&& Name(std::string long_name) &&;
  // A one-character short form.
  Flag&& Short(std::string letter) &&;
  Flag&& Help(std::string text) &&;
  Flag&& Default(std::string value) &&;
  // The allowed values, compared exactly.
  Flag&& Enum(std::vector<std::string> values) &&;
  // Groups whose members must not be given together.
  Flag&& Xor(std::vector<std::string> groups) &&;

  std::string long_name;
  std::string short_name;
  std::string help;
  bool is_switch = false;
  std::string* text = nullptr;
  bool* on = nullptr;
  std::optional<std::string> default_value;
  std::vector<std::string> allowed;
  std::vector<std::string> groups;
};

struct App {
  std::string name;
  std::string description;
  std::vector<Flag> flags;
};

// Where the help screen, usage and error lines go.
using Sink = std::function<failure::Status(std::string_view)>;

// Reads `args` (without the program path) into the bound fields. Yields
// nothing when the command should run; otherwise the exit status the process
// must end with after help (0) or a reported parse error (1).
std::optional<int> Parse(const App& app, const std::vector<std::string>& args, const Sink& out, const Sink& err);

// Sets every bound field to its flag's default: the declared default or
// empty text, switches off.
void ApplyDefaults(const std::vector<Flag>& flags);

// The help screen, every line ending in a line feed.
std::string HelpText(const App& app);

// Every flag the help screen lists, in its order: the help flag that the
// parser adds, then the app's own. For other renderings of the same table,
// such as the manual page.
std::vector<Flag> ListedFlags(const App& app);

// "PolicyName" -> "policy-name".
std::string KebabCase(std::string_view field);

// Character-wise Levenshtein distance.
std::size_t EditDistance(std::string_view a, std::string_view b);

}  // namespace cli
