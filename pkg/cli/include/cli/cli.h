// A small declarative command-line layer: flags are declared once (name,
// short form, help text, default, allowed values, exclusion groups) and bound
// to the fields of a record by member pointers; reading, the help screen and
// every parse error are driven by that table.
#pragma once

#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "failure/failure.h"

namespace cli {

// What the command line knows of one flag.
struct FlagInfo {
  // A flag named after the record field it fills ("PolicyName" gives
  // --policy-name), taking a text or on/off.
  static FlagInfo Text(std::string_view field);
  static FlagInfo Switch(std::string_view field);

  std::string long_name;
  std::string short_name;
  std::string help;
  bool is_switch = false;
  std::optional<std::string> default_value;
  std::vector<std::string> allowed;  // compared exactly; empty allows all
  std::vector<std::string> groups;   // groups whose members must not be given together
  // The value names a file: the shell completions offer file names.
  bool takes_file = false;
  // What the manual page calls a value without a default (the help screen
  // says STRING for every one).
  std::string value_name = "STRING";
};

// A flag bound to a field of `Record`. The builders return the changed flag.
template <class Record>
struct Flag {
  static Flag Text(std::string_view field, std::string Record::*member) {
    return Flag{FlagInfo::Text(field), member, nullptr};
  }
  static Flag Switch(std::string_view field, bool Record::*member) {
    return Flag{FlagInfo::Switch(field), nullptr, member};
  }

  // Overrides the long name derived from the field name.
  Flag Name(std::string long_name) const { return With(&FlagInfo::long_name, std::move(long_name)); }
  // A one-character short form.
  Flag Short(std::string letter) const { return With(&FlagInfo::short_name, std::move(letter)); }
  Flag Help(std::string help_text) const { return With(&FlagInfo::help, std::move(help_text)); }
  Flag Default(std::string value) const {
    Flag flag = *this;
    flag.info.default_value = std::move(value);
    return flag;
  }
  Flag Enum(std::vector<std::string> values) const { return With(&FlagInfo::allowed, std::move(values)); }
  Flag Xor(std::vector<std::string> groups) const { return With(&FlagInfo::groups, std::move(groups)); }
  // The value is a file name, FILE in the manual page.
  Flag File() const { return With(&FlagInfo::takes_file, true).With(&FlagInfo::value_name, std::string("FILE")); }

  FlagInfo info;
  std::string Record::*text = nullptr;
  bool Record::*on = nullptr;

 private:
  template <class T>
  Flag With(T FlagInfo::*field, T value) const {
    Flag flag = *this;
    flag.info.*field = std::move(value);
    return flag;
  }
};

struct App {
  std::string name;
  std::string description;
  std::vector<FlagInfo> flags;
};

// Where the help screen, usage and error lines go.
using Sink = std::function<failure::Status(std::string_view)>;

// Why reading ended the run: the help screen was printed, or a parse error
// was reported (usage on `out`, one error line on `err`).
enum class Ended { kHelp, kParseError };

// The help screen, every line ending in a line feed.
std::string HelpText(const App& app);

// Every flag the help screen lists, in its order: the help flag that the
// parser adds, then the app's own. For other renderings of the same table,
// such as the manual page.
std::vector<FlagInfo> ListedFlags(const App& app);

template <class Record>
App AppOf(std::string name, std::string description, const std::vector<Flag<Record>>& flags) {
  App app{std::move(name), std::move(description), {}};
  for (const Flag<Record>& flag : flags) {
    app.flags.push_back(flag.info);
  }
  return app;
}

namespace detail {

// What one flag holds after reading: its default, overwritten by the
// command line.
struct Value {
  std::string text;
  bool on = false;
};

// Each flag's value before reading: its declared default or empty text,
// switches off.
std::vector<Value> DefaultValues(const App& app);

// Reads `args` (without the program path): one value per flag of `app`, in
// its order, or how the run ended.
std::expected<std::vector<Value>, Ended> ParseValues(const App& app, const std::vector<std::string>& args,
                                                     const Sink& out, const Sink& err);

// The record the values fill, every field of it bound by `flags`.
template <class Record>
Record Fill(const std::vector<Flag<Record>>& flags, const std::vector<Value>& values) {
  Record record{};
  for (std::size_t i = 0; i < flags.size(); ++i) {
    if (flags[i].on != nullptr) {
      record.*flags[i].on = values[i].on;
    } else {
      record.*flags[i].text = values[i].text;
    }
  }
  return record;
}

}  // namespace detail

// Reads `args` into a new record, or says how the run ended.
template <class Record>
std::expected<Record, Ended> Parse(const App& app, const std::vector<Flag<Record>>& flags,
                                   const std::vector<std::string>& args, const Sink& out, const Sink& err) {
  auto values = detail::ParseValues(app, args, out, err);
  if (!values) {
    return std::unexpected(values.error());
  }
  return detail::Fill(flags, *values);
}

}  // namespace cli
