#include "cli/cli.h"

#include <algorithm>
#include <cctype>

#include "quote/quote.h"
#include "utf8/utf8.h"

namespace cli {
namespace {

constexpr std::size_t kHelpWidth = 80;
constexpr std::size_t kIndent = 2;
constexpr std::size_t kColumnGap = 4;

std::vector<char32_t> Runes(std::string_view s) {
  std::vector<char32_t> out;
  while (!s.empty()) {
    utf8::Decoded d = utf8::DecodeRune(s);
    out.push_back(d.rune);
    s.remove_prefix(d.size);
  }
  return out;
}

std::size_t Width(std::string_view s) {
  return Runes(s).size();
}

std::string_view FirstRune(std::string_view s) {
  return s.substr(0, utf8::DecodeRune(s).size);
}

std::string Lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) {
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  return out;
}

// Greedy word wrap to `width` columns.
std::vector<std::string> Wrap(std::string_view text, std::size_t width) {
  std::vector<std::string> lines;
  std::string line;
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t start = text.find_first_not_of(' ', pos);
    if (start == std::string_view::npos) {
      break;
    }
    std::size_t end = text.find(' ', start);
    if (end == std::string_view::npos) {
      end = text.size();
    }
    std::string_view word = text.substr(start, end - start);
    if (!line.empty() && Width(line) + 1 + Width(word) > width) {
      lines.push_back(line);
      line.clear();
    }
    if (!line.empty()) {
      line.push_back(' ');
    }
    line.append(word);
    pos = end;
  }
  if (!line.empty() || lines.empty()) {
    lines.push_back(line);
  }
  return lines;
}

// "PolicyName" -> "policy-name".
std::string KebabCase(std::string_view field) {
  std::string out;
  for (std::size_t i = 0; i < field.size(); ++i) {
    const auto c = static_cast<unsigned char>(field[i]);
    if (std::isupper(c) != 0 && i > 0) {
      const auto prev = static_cast<unsigned char>(field[i - 1]);
      const bool next_lower = i + 1 < field.size() && std::islower(static_cast<unsigned char>(field[i + 1])) != 0;
      if (std::isupper(prev) == 0 || next_lower) {
        out.push_back('-');
      }
    }
    out.push_back(static_cast<char>(std::tolower(c)));
  }
  return out;
}

// Character-wise Levenshtein distance.
std::size_t EditDistance(std::string_view a, std::string_view b) {
  std::vector<char32_t> x = Runes(a);
  std::vector<char32_t> y = Runes(b);
  std::vector<std::size_t> row(y.size() + 1);
  for (std::size_t j = 0; j <= y.size(); ++j) {
    row[j] = j;
  }
  for (std::size_t i = 1; i <= x.size(); ++i) {
    std::size_t diagonal = row[0];
    row[0] = i;
    for (std::size_t j = 1; j <= y.size(); ++j) {
      std::size_t above = row[j];
      std::size_t cost = x[i - 1] == y[j - 1] ? 0 : 1;
      row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + cost});
      diagonal = above;
    }
  }
  return row[y.size()];
}

// Each flag's default: the declared one or empty text, switches off.
std::vector<Value> DefaultValues(const std::vector<FlagInfo>& flags) {
  std::vector<Value> values;
  for (const FlagInfo& flag : flags) {
    values.push_back(Value{flag.is_switch ? std::string() : flag.default_value.value_or(""), false});
  }
  return values;
}

FlagInfo HelpFlag() {
  FlagInfo help = FlagInfo::Switch("Help");
  // Move-assigned: g++ 12 at -O3 sees a bogus overlap in assigning a
  // literal here on 32-bit targets (-Wrestrict).
  help.short_name = std::string("h");
  help.help = std::string("Show context-sensitive help.");
  return help;
}

// The declared flags with the help flag ahead of them.
std::vector<const FlagInfo*> AllFlags(const App& app, const FlagInfo& help) {
  std::vector<const FlagInfo*> all = {&help};
  for (const FlagInfo& flag : app.flags) {
    all.push_back(&flag);
  }
  return all;
}

std::string FirstColumn(const FlagInfo& flag, bool any_short) {
  std::string col;
  if (!flag.short_name.empty()) {
    col = "-" + flag.short_name + ", ";
  } else if (any_short) {
    col = "    ";
  }
  col += "--" + flag.long_name;
  if (!flag.is_switch) {
    col += "=";
    col += flag.default_value ? quote::String(*flag.default_value) : std::string("STRING");
  }
  return col;
}

void TrimRight(std::string& line) {
  while (!line.empty() && line.back() == ' ') {
    line.pop_back();
  }
}

// What reading found for one flag.
struct Reading {
  bool present = false;
  std::string text;
  bool on = false;
};

struct ParseError {
  std::string message;
};

class Reader {
 public:
  Reader(const std::vector<const FlagInfo*>& flags, const std::vector<std::string>& args)
      : flags_(flags), args_(args), readings_(flags.size()) {}

  std::optional<ParseError> Read() {
    bool flags_done = false;
    while (next_ < args_.size()) {
      const std::string& arg = args_[next_++];
      if (flags_done) {
        return ParseError{"unexpected argument " + arg};
      }
      if (arg == "--") {
        flags_done = true;
        continue;
      }
      if (arg.starts_with("--")) {
        if (auto err = ReadLong(arg)) {
          return err;
        }
        continue;
      }
      if (arg.starts_with("-") && arg.size() > 1) {
        if (auto err = ReadShort(std::string_view(arg).substr(1))) {
          return err;
        }
        continue;
      }
      return ParseError{"unexpected argument " + arg};
    }
    return std::nullopt;
  }

  const std::vector<Reading>& readings() const { return readings_; }

 private:
  std::optional<ParseError> ReadLong(std::string_view arg) {
    std::string_view body = arg.substr(2);
    std::optional<std::string_view> attached;
    if (std::size_t eq = body.find('='); eq != std::string_view::npos) {
      attached = body.substr(eq + 1);
      body = body.substr(0, eq);
    }
    std::string typed = "--" + std::string(body);
    std::size_t index = Find(typed);
    if (index == kNone) {
      return Unknown(typed);
    }
    const FlagInfo& flag = *flags_[index];
    Reading& reading = readings_[index];
    reading.present = true;
    if (flag.is_switch) {
      if (!attached) {
        reading.on = true;
        return std::nullopt;
      }
      std::string value = Lower(*attached);
      if (value == "true" || value == "1" || value == "yes") {
        reading.on = true;
      } else if (value == "false" || value == "0" || value == "no") {
        reading.on = false;
      } else {
        return ParseError{"--" + flag.long_name + ": bool value must be true, 1, yes, false, 0 or no but got " +
                          quote::String(value)};
      }
      return std::nullopt;
    }
    if (attached) {
      reading.text = std::string(*attached);
      return std::nullopt;
    }
    return TakeNextValue(flag, reading);
  }

  std::optional<ParseError> ReadShort(std::string_view rest) {
    while (!rest.empty()) {
      std::string_view letter = FirstRune(rest);
      rest.remove_prefix(letter.size());
      std::string typed(1, '-');
      typed += letter;
      std::size_t index = Find(typed);
      if (index == kNone) {
        return Unknown(typed);
      }
      const FlagInfo& flag = *flags_[index];
      Reading& reading = readings_[index];
      reading.present = true;
      if (flag.is_switch) {
        reading.on = true;
        continue;
      }
      if (!rest.empty()) {
        reading.text = std::string(rest);
        return std::nullopt;
      }
      return TakeNextValue(flag, reading);
    }
    return std::nullopt;
  }

  std::optional<ParseError> TakeNextValue(const FlagInfo& flag, Reading& reading) {
    std::string prefix = "--" + flag.long_name + ": expected string value but got ";
    if (next_ >= args_.size()) {
      return ParseError{prefix + "\"EOL\" (<EOL>)"};
    }
    const std::string& value = args_[next_];
    if (value.empty() || value == "-" || value[0] != '-') {
      reading.text = value;
      ++next_;
      return std::nullopt;
    }
    std::string kind = value.starts_with("--") ? "long flag" : "short flag";
    return ParseError{prefix + quote::String(value) + " (" + kind + "); perhaps try --" + flag.long_name + "=" +
                      quote::String(value) + "?"};
  }

  static constexpr std::size_t kNone = static_cast<std::size_t>(-1);

  std::size_t Find(std::string_view typed) const {
    for (std::size_t i = 0; i < flags_.size(); ++i) {
      const FlagInfo& flag = *flags_[i];
      if (typed == "--" + flag.long_name || (!flag.short_name.empty() && typed == "-" + flag.short_name)) {
        return i;
      }
    }
    return kNone;
  }

  ParseError Unknown(const std::string& typed) const {
    std::vector<std::string> offered;
    for (const FlagInfo* flag : flags_) {
      std::vector<std::string> spellings = {"--" + flag->long_name};
      if (!flag->short_name.empty()) {
        spellings.push_back("-" + flag->short_name);
      }
      for (const std::string& candidate : spellings) {
        if (candidate.starts_with(typed) || EditDistance(candidate, typed) <= 2) {
          offered.push_back(candidate);
        }
      }
    }
    std::string message = "unknown flag " + typed;
    if (offered.size() == 1) {
      message += ", did you mean " + quote::String(offered[0]) + "?";
    } else if (offered.size() > 1) {
      message += ", did you mean one of ";
      for (std::size_t i = 0; i < offered.size(); ++i) {
        if (i > 0) {
          message += ", ";
        }
        message += quote::String(offered[i]);
      }
      message += "?";
    }
    return ParseError{message};
  }

  const std::vector<const FlagInfo*>& flags_;
  const std::vector<std::string>& args_;
  std::vector<Reading> readings_;
  std::size_t next_ = 0;
};

Ended ReportError(const App& app, std::string_view message, const Sink& out, const Sink& err) {
  // The usage is best effort: the error line matters more.
  (void)out(HelpText(app) + "\n");
  std::string prefix = app.name + ": error: ";
  std::string text = prefix;
  std::string pad(Width(prefix), ' ');
  std::size_t start = 0;
  for (;;) {
    std::size_t nl = message.find('\n', start);
    text.append(message.substr(start, nl == std::string_view::npos ? std::string_view::npos : nl - start));
    text.push_back('\n');
    if (nl == std::string_view::npos) {
      break;
    }
    text += pad;
    start = nl + 1;
  }
  (void)err(text);
  return Ended::kParseError;
}

std::optional<std::string> Validate(const std::vector<const FlagInfo*>& flags, const std::vector<Reading>& readings,
                                    const std::vector<Value>& values) {
  for (std::size_t f = 1; f < flags.size(); ++f) {
    const FlagInfo* flag = flags[f];
    if (flag->allowed.empty() || flag->is_switch) {
      continue;
    }
    const std::string& value = values[f - 1].text;
    if (std::find(flag->allowed.begin(), flag->allowed.end(), value) == flag->allowed.end()) {
      std::string joined;
      for (std::size_t i = 0; i < flag->allowed.size(); ++i) {
        if (i > 0) {
          joined += ',';
        }
        joined += quote::String(flag->allowed[i]);
      }
      return "--" + flag->long_name + " must be one of " + joined + " but got " + quote::String(value);
    }
  }
  std::vector<std::string> groups;
  for (const FlagInfo* flag : flags) {
    for (const std::string& group : flag->groups) {
      if (std::find(groups.begin(), groups.end(), group) == groups.end()) {
        groups.push_back(group);
      }
    }
  }
  for (const std::string& group : groups) {
    std::vector<std::string> given;
    for (std::size_t i = 0; i < flags.size(); ++i) {
      const auto& member = flags[i]->groups;
      if (readings[i].present && std::find(member.begin(), member.end(), group) != member.end()) {
        given.push_back("--" + flags[i]->long_name);
      }
    }
    if (given.size() > 1) {
      std::string joined;
      for (std::size_t i = 0; i < given.size(); ++i) {
        joined += (i > 0 ? " and " : "") + given[i];
      }
      return joined + " can't be used together";
    }
  }
  return std::nullopt;
}

}  // namespace

FlagInfo FlagInfo::Text(std::string_view field) {
  FlagInfo flag;
  flag.long_name = KebabCase(field);
  return flag;
}

FlagInfo FlagInfo::Switch(std::string_view field) {
  FlagInfo flag;
  flag.long_name = KebabCase(field);
  flag.is_switch = true;
  return flag;
}

std::vector<FlagInfo> ListedFlags(const App& app) {
  std::vector<FlagInfo> listed = {HelpFlag()};
  listed.insert(listed.end(), app.flags.begin(), app.flags.end());
  return listed;
}

std::string HelpText(const App& app) {
  FlagInfo help = HelpFlag();
  std::vector<const FlagInfo*> flags = AllFlags(app, help);
  std::vector<std::string> lines;
  lines.push_back("Usage: " + app.name + (flags.empty() ? "" : " [flags]"));
  if (!app.description.empty()) {
    lines.emplace_back();
    for (std::string& line : Wrap(app.description, kHelpWidth)) {
      lines.push_back(std::move(line));
    }
  }
  if (!flags.empty()) {
    lines.emplace_back();
    lines.emplace_back("Flags:");
    const bool any_short =
        std::any_of(flags.begin(), flags.end(), [](const FlagInfo* f) { return !f->short_name.empty(); });
    const std::size_t inner = kHelpWidth - kIndent;
    const std::size_t limit = std::max<std::size_t>(30, inner * 375 / 1000);
    std::vector<std::string> columns;
    std::size_t width = 0;
    for (const FlagInfo* flag : flags) {
      columns.push_back(FirstColumn(*flag, any_short));
      if (Width(columns.back()) < limit) {
        width = std::max(width, Width(columns.back()));
      }
    }
    const std::string indent(kIndent, ' ');
    const std::string help_indent(kIndent + width + kColumnGap, ' ');
    const std::size_t help_width = inner > width + kColumnGap ? inner - width - kColumnGap : 1;
    for (std::size_t i = 0; i < flags.size(); ++i) {
      std::vector<std::string> help_lines = Wrap(flags[i]->help, help_width);
      const std::string& col = columns[i];
      std::size_t first = 0;
      if (Width(col) < limit) {
        lines.push_back(indent + col + std::string(width - Width(col) + kColumnGap, ' ') + help_lines[0]);
        first = 1;
      } else {
        lines.push_back(indent + col);
      }
      for (std::size_t j = first; j < help_lines.size(); ++j) {
        lines.push_back(help_indent + help_lines[j]);
      }
    }
  }
  std::string text;
  for (std::string& line : lines) {
    TrimRight(line);
    text += line;
    text.push_back('\n');
  }
  return text;
}

std::expected<std::vector<Value>, Ended> ParseValues(const App& app, const std::vector<std::string>& args,
                                                     const Sink& out, const Sink& err) {
  FlagInfo help = HelpFlag();
  std::vector<const FlagInfo*> flags = AllFlags(app, help);
  Reader reader(flags, args);
  if (auto error = reader.Read()) {
    return std::unexpected(ReportError(app, error->message, out, err));
  }
  const std::vector<Reading>& readings = reader.readings();
  if (readings[0].present) {
    if (auto written = out(HelpText(app)); !written) {
      return std::unexpected(ReportError(app, written.error().message, out, err));
    }
    return std::unexpected(Ended::kHelp);
  }
  std::vector<Value> values = DefaultValues(app.flags);
  for (std::size_t i = 1; i < flags.size(); ++i) {
    if (!readings[i].present) {
      continue;
    }
    if (flags[i]->is_switch) {
      values[i - 1].on = readings[i].on;
    } else {
      values[i - 1].text = readings[i].text;
    }
  }
  if (auto message = Validate(flags, readings, values)) {
    return std::unexpected(ReportError(app, *message, out, err));
  }
  return values;
}

}  // namespace cli
