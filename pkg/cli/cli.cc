#include "cli/cli.h"

#include <algorithm>
#include <cctype>

#include "join/join.h"
#include "quote/quote.h"
#include "utf8/utf8.h"

namespace cli {
namespace {

constexpr std::size_t kHelpWidth = 80;
constexpr std::size_t kIndent = 2;
constexpr std::size_t kColumnGap = 4;

// Decodes the text into code points, so that widths and edit distances count characters and not
// bytes. The loop needs DecodeRune to report at least one byte for text that is not empty.
std::vector<char32_t> Runes(std::string_view s) {
  std::vector<char32_t> out;
  while (!s.empty()) {
    utf8::Decoded d = utf8::DecodeRune(s);
    out.push_back(d.rune);
    s.remove_prefix(d.size);
  }
  return out;
}

// Columns are counted as one per code point, so a double-width or combining character also counts
// as one.
std::size_t Width(std::string_view s) {
  return Runes(s).size();
}

std::string_view FirstRune(std::string_view s) {
  return s.substr(0, utf8::DecodeRune(s).size);
}

// Lowers byte by byte. The cast to unsigned char matters, since std::tolower is undefined for the
// negative values a plain char may hold.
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
    // The 1 is the blank that would join the word to the line: at width 10, "hello" and "there"
    // need 11 and are split. A word wider than the whole width is not broken but gets a line of
    // its own.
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
  // Empty or blank text still gives one empty line; HelpText relies on this when it reads
  // help_lines[0].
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
      // A capital starts a new word after anything but a capital, or when a small letter follows
      // it. So "PolicyID" becomes "policy-id" and "HTTPServer" becomes "http-server".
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
  // One row of the distance table is kept and overwritten for each character of `a`. For "-x"
  // against "-h" it goes from 0 1 2 to 1 0 1 to 2 1 1, and the last cell gives the distance 1.
  std::vector<std::size_t> row(y.size() + 1);
  for (std::size_t j = 0; j <= y.size(); ++j) {
    row[j] = j;
  }
  for (std::size_t i = 1; i <= x.size(); ++i) {
    std::size_t diagonal = row[0];
    row[0] = i;
    for (std::size_t j = 1; j <= y.size(); ++j) {
      // Saved before it is overwritten: this cell of the previous row is the diagonal neighbour of
      // the next column.
      std::size_t above = row[j];
      std::size_t cost = x[i - 1] == y[j - 1] ? 0 : 1;
      row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + cost});
      diagonal = above;
    }
  }
  return row[y.size()];
}

std::vector<std::string> Quoted(const std::vector<std::string>& texts) {
  std::vector<std::string> quoted;
  for (const std::string& text : texts) {
    quoted.push_back(quote::String(text));
  }
  return quoted;
}

FlagInfo HelpFlag() {
  FlagInfo help = FlagInfo::Switch("Help");
  // Move-assigned: g++ 12 at -O3 sees a bogus overlap in assigning a
  // literal here on 32-bit targets (-Wrestrict).
  help.short_name = std::string("h");
  help.help = std::string("Show context-sensitive help.");
  return help;
}

// The listed flags: the help flag, which the parser adds, then the app's
// own; the app's flag i is listed flag i + 1.
constexpr std::size_t kHelpListed = 0;
std::size_t Listed(std::size_t app_flag) {
  return app_flag + 1;
}
// The result points at `help` and into app.flags, so both must outlive it and app.flags must not
// grow meanwhile.
std::vector<const FlagInfo*> AllFlags(const App& app, const FlagInfo& help) {
  std::vector<const FlagInfo*> all = {&help};
  for (const FlagInfo& flag : app.flags) {
    all.push_back(&flag);
  }
  return all;
}

// The flag as the help screen's left column shows it, such as "-h, --help" or "--output=STRING". A
// default, where there is one, stands quoted in place of STRING.
std::string FirstColumn(const FlagInfo& flag, bool any_short) {
  std::string col;
  if (!flag.short_name.empty()) {
    col = "-" + flag.short_name + ", ";
  } else if (any_short) {
    // Four blanks, as wide as "-h, ", keep the long names aligned once some flag has a short one.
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
  // Set as soon as the flag's name is matched, whatever its value; this, and not `on`, decides
  // whether the flag counts as given in a group.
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
      : flags_(flags), args_(args), readings_(flags.size()) {
    for (const FlagInfo* flag : flags_) {
      spellings_.push_back({"--" + flag->long_name, flag->short_name.empty() ? "" : "-" + flag->short_name});
    }
  }

  std::optional<ParseError> Read() {
    bool flags_done = false;
    while (next_ < args_.size()) {
      const std::string& arg = args_[next_++];
      if (flags_done) {
        // The program takes no positional arguments, so "--" is accepted but nothing may follow
        // it.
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
      // A lone "-" is not a flag and falls through to the error below; it is accepted only as a
      // flag's value, in TextValue.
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
    // Only the first "=" splits: "--output=a=b" gives the name "--output" and the text "a=b".
    // "--output=" attaches an empty text, which differs from attaching none.
    if (std::size_t eq = body.find('='); eq != std::string_view::npos) {
      attached = body.substr(eq + 1);
      body = body.substr(0, eq);
    }
    auto index = Given(arg.substr(0, 2 + body.size()));
    if (!index) {
      return index.error();
    }
    if (flags_[*index]->is_switch) {
      return SwitchValue(*index, attached);
    }
    return TextValue(*index, attached);
  }

  // Letters of short flags: switches, up to one that takes a text, which the
  // letters after it are.
  std::optional<ParseError> ReadShort(std::string_view rest) {
    while (!rest.empty()) {
      // A whole character is taken, not a byte, so an unknown non-ASCII letter appears intact in
      // the error.
      std::string_view letter = FirstRune(rest);
      rest.remove_prefix(letter.size());
      std::string typed(1, '-');
      typed += letter;
      auto index = Given(typed);
      if (!index) {
        return index.error();
      }
      if (flags_[*index]->is_switch) {
        readings_[*index].on = true;
        continue;
      }
      // The text flag ends the group, because what is left of the argument is its value. With
      // nothing left, TextValue turns to the next argument.
      return TextValue(*index, rest.empty() ? std::nullopt : std::optional(rest));
    }
    return std::nullopt;
  }

  // The flag spelt `typed`, now given.
  std::expected<std::size_t, ParseError> Given(std::string_view typed) {
    for (std::size_t i = 0; i < flags_.size(); ++i) {
      if (typed == spellings_[i].long_form ||
          (!spellings_[i].short_form.empty() && typed == spellings_[i].short_form)) {
        readings_[i].present = true;
        return i;
      }
    }
    return std::unexpected(Unknown(typed));
  }

  // A switch is on, or as the text after its "=" says.
  std::optional<ParseError> SwitchValue(std::size_t index, std::optional<std::string_view> attached) {
    Reading& reading = readings_[index];
    // A switch does not look at the next argument: in "--name false" the "false" is left over and
    // reported as unexpected.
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
      return ParseError{spellings_[index].long_form + ": bool value must be true, 1, yes, false, 0 or no but got " +
                        quote::String(value)};
    }
    return std::nullopt;
  }

  // A flag that takes a text takes the attached one, or else the next
  // argument unless that is a flag.
  std::optional<ParseError> TextValue(std::size_t index, std::optional<std::string_view> attached) {
    Reading& reading = readings_[index];
    if (attached) {
      reading.text = std::string(*attached);
      return std::nullopt;
    }
    const std::string& long_form = spellings_[index].long_form;
    const std::string prefix = long_form + ": expected string value but got ";
    if (next_ >= args_.size()) {
      return ParseError{prefix + "\"EOL\" (<EOL>)"};
    }
    const std::string& value = args_[next_];
    // Empty text and "-" are accepted as values, but other text starting with "-" is taken for a
    // flag. Such a value has to be attached with "=", as the error below suggests.
    if (value.empty() || value == "-" || value[0] != '-') {
      reading.text = value;
      ++next_;
      return std::nullopt;
    }
    const char* kind = value.starts_with("--") ? "long flag" : "short flag";
    return ParseError{prefix + quote::String(value) + " (" + kind + "); perhaps try " + long_form + "=" +
                      quote::String(value) + "?"};
  }

  ParseError Unknown(std::string_view typed) const {
    std::vector<std::string> offered;
    for (const Spellings& spellings : spellings_) {
      for (const std::string* candidate : {&spellings.long_form, &spellings.short_form}) {
        if (!candidate->empty() && (candidate->starts_with(typed) || EditDistance(*candidate, typed) <= 2)) {
          offered.push_back(*candidate);
        }
      }
    }
    std::string message = "unknown flag " + std::string(typed);
    if (offered.size() == 1) {
      message += ", did you mean " + quote::String(offered[0]) + "?";
    } else if (offered.size() > 1) {
      message += ", did you mean one of " + join::Join(Quoted(offered), ", ") + "?";
    }
    return ParseError{message};
  }

  // How a flag is typed: "--" and its long name, "-" and its short one.
  struct Spellings {
    std::string long_form;
    std::string short_form;  // empty without a short name
  };

  const std::vector<const FlagInfo*>& flags_;
  std::vector<Spellings> spellings_;  // by flag
  const std::vector<std::string>& args_;
  std::vector<Reading> readings_;
  // Index of the next unread argument. Read moves it past the flag before handling it, so
  // TextValue finds a separate value here and must step over it.
  std::size_t next_ = 0;
};

// Prints the usage to `out` and the error to `err`. Further lines of the message are indented by
// the prefix's width: 13 columns for a program named "tool", whose prefix is "tool: error: ".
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

// The first rule the values break: a value not among its flag's allowed
// ones, or two flags of one group given together.
std::optional<std::string> Validate(const App& app, const std::vector<const FlagInfo*>& flags,
                                    const std::vector<Reading>& readings, const std::vector<detail::Value>& values) {
  for (std::size_t f = 0; f < app.flags.size(); ++f) {
    const FlagInfo& flag = app.flags[f];
    if (flag.allowed.empty() || flag.is_switch) {
      continue;
    }
    const std::string& value = values[f].text;
    if (std::find(flag.allowed.begin(), flag.allowed.end(), value) == flag.allowed.end()) {
      return "--" + flag.long_name + " must be one of " + join::Join(Quoted(flag.allowed), ",") + " but got " +
             quote::String(value);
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
      return join::Join(given, " and ") + " can't be used together";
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
    // 375 thousandths of the 78 inner columns is 29, so the floor of 30 decides.
    const std::size_t limit = std::max<std::size_t>(30, inner * 375 / 1000);
    std::vector<std::string> columns;
    std::size_t width = 0;
    for (const FlagInfo* flag : flags) {
      columns.push_back(FirstColumn(*flag, any_short));
      // Only columns narrower than the limit set the common width, so one long flag can't push all
      // help texts to the right. It gets a line of its own, with its help below.
      if (Width(columns.back()) < limit) {
        width = std::max(width, Width(columns.back()));
      }
    }
    const std::string indent(kIndent, ' ');
    const std::string help_indent(kIndent + width + kColumnGap, ' ');
    // If "-h, --help" is the widest such column, its 10 characters leave 78 - 10 - 4 = 64 for the
    // help. The comparison keeps the unsigned subtraction from wrapping around should the
    // constants change.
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
    // Removes the padding left after a flag whose help text is empty.
    TrimRight(line);
    text += line;
    text.push_back('\n');
  }
  return text;
}

namespace detail {

std::vector<Value> DefaultValues(const App& app) {
  std::vector<Value> values;
  for (const FlagInfo& flag : app.flags) {
    // A switch starts off, and a default_value set on one is ignored here.
    values.push_back(Value{flag.is_switch ? std::string() : flag.default_value.value_or(""), false});
  }
  return values;
}

std::expected<std::vector<Value>, Ended> ParseValues(const App& app, const std::vector<std::string>& args,
                                                     const Sink& out, const Sink& err) {
  FlagInfo help = HelpFlag();
  std::vector<const FlagInfo*> flags = AllFlags(app, help);
  Reader reader(flags, args);
  // Reading errors come before help: "--help" beside an unknown flag reports the flag. Help in
  // turn comes before Validate, so it is shown even when other values break a rule.
  if (auto error = reader.Read()) {
    return std::unexpected(ReportError(app, error->message, out, err));
  }
  const std::vector<Reading>& readings = reader.readings();
  if (readings[kHelpListed].present) {
    if (auto written = out(HelpText(app)); !written) {
      return std::unexpected(ReportError(app, written.error().message, out, err));
    }
    // Help travels on the error path too, since there are no values to go on with; the caller
    // tells it apart by Ended::kHelp.
    return std::unexpected(Ended::kHelp);
  }
  std::vector<Value> values = DefaultValues(app);
  for (std::size_t f = 0; f < app.flags.size(); ++f) {
    const Reading& reading = readings[Listed(f)];
    if (!reading.present) {
      continue;
    }
    if (app.flags[f].is_switch) {
      values[f].on = reading.on;
    } else {
      values[f].text = reading.text;
    }
  }
  if (auto message = Validate(app, flags, readings, values)) {
    return std::unexpected(ReportError(app, *message, out, err));
  }
  return values;
}

}  // namespace detail
}  // namespace cli
