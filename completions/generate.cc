// Writes the shell completions for bash, zsh and fish, and the web page's
// options, from the same flag table that drives the parser, the help screen
// and the manual page, so they cannot drift from the command line:
//
//   completions DIR    (writes DIR/ruleshift.bash, DIR/_ruleshift and
//                       DIR/ruleshift.fish, and DIR/page-flags.js)
//
// Every long and short flag is offered; the allowed values of a flag with
// an enumeration after it; file names after a flag that takes a file (the
// flag table says which: --input and --output); nothing
// after the other text flags; and no flag whose exclusion group already has
// a member on the command line.
#include <algorithm>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "cli/cli.h"
#include "cmd/convert.h"
#include "jsonwrite/jsonwrite.h"
#include "memory/memory.h"

namespace {

using cli::FlagInfo;

// Single-quoted for the shells (no flag text holds a single quote, but be
// safe).
std::string Quote(const std::string& text) {
  std::string out = "'";
  for (char c : text) {
    out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  }
  return out + "'";
}

std::string Join(const std::vector<std::string>& items, const std::string& separator) {
  std::string out;
  for (std::size_t i = 0; i < items.size(); ++i) {
    out += (i == 0 ? "" : separator) + items[i];
  }
  return out;
}

// The spellings of a flag: "--long" and, when it has one, "-s".
std::vector<std::string> Spellings(const FlagInfo& flag) {
  std::vector<std::string> out = {"--" + flag.long_name};
  if (!flag.short_name.empty()) {
    out.push_back("-" + flag.short_name);
  }
  return out;
}

// The spellings of the flags that share an exclusion group with `flag`.
std::vector<std::string> Excluded(const std::vector<FlagInfo>& flags, const FlagInfo& flag) {
  std::vector<std::string> out;
  for (const FlagInfo& other : flags) {
    if (&other == &flag) {
      continue;
    }
    for (const std::string& group : flag.groups) {
      for (const std::string& other_group : other.groups) {
        if (group == other_group) {
          for (const std::string& spelling : Spellings(other)) {
            if (std::find(out.begin(), out.end(), spelling) == out.end()) {
              out.push_back(spelling);
            }
          }
        }
      }
    }
  }
  return out;
}

std::string Bash(const std::vector<FlagInfo>& flags) {
  std::ostringstream out;
  out << "# bash completion for ruleshift, written from its flag table.\n"
      << "_ruleshift() {\n"
      << "  local cur=${COMP_WORDS[COMP_CWORD]} prev=\n"
      << "  ((COMP_CWORD > 0)) && prev=${COMP_WORDS[COMP_CWORD - 1]}\n"
      << "  COMPREPLY=()\n"
      << "  local flag=$prev value=$cur\n"
      << "  # --flag=value arrives as one word, or as three when \"=\" breaks words.\n"
      << "  if [[ $cur == --*=* ]]; then\n"
      << "    flag=${cur%%=*}\n"
      << "    value=${cur#*=}\n"
      << "  elif [[ $cur == = ]]; then\n"
      << "    value=\n"
      << "  elif [[ $prev == = ]] && ((COMP_CWORD > 1)); then\n"
      << "    flag=${COMP_WORDS[COMP_CWORD - 2]}\n"
      << "  fi\n"
      << "  case $flag in\n";
  for (const FlagInfo& flag : flags) {
    if (flag.is_switch) {
      continue;
    }
    out << "    " << Join(Spellings(flag), " | ") << ")\n";
    if (!flag.allowed.empty()) {
      out << "      mapfile -t COMPREPLY < <(compgen -W " << Quote(Join(flag.allowed, " ")) << " -- \"$value\")\n";
    } else if (flag.takes_file) {
      out << "      compopt -o filenames 2>/dev/null\n"
          << "      mapfile -t COMPREPLY < <(compgen -f -- \"$value\")\n";
    }
    out << "      return 0\n      ;;\n";
  }
  out << "  esac\n"
      << "  # A flag is not offered when a flag of its exclusion group is given.\n"
      << "  local given=\" ${COMP_WORDS[*]:1:COMP_CWORD-1} \" offered=()\n";
  for (const FlagInfo& flag : flags) {
    const std::vector<std::string> excluded = Excluded(flags, flag);
    std::string condition;
    for (const std::string& other : excluded) {
      condition.append(" && $given != *\" ")
          .append(other)
          .append(" \"* && $given != *\" ")
          .append(other)
          .append("=\"*");
    }
    const std::string spellings = Join(Spellings(flag), " ");
    if (condition.empty()) {
      out << "  offered+=(" << spellings << ")\n";
    } else {
      out << "  [[ " << condition.substr(4) << " ]] && offered+=(" << spellings << ")\n";
    }
  }
  out << "  mapfile -t COMPREPLY < <(compgen -W \"${offered[*]}\" -- \"$cur\")\n"
      << "}\n"
      << "complete -F _ruleshift ruleshift\n";
  return out.str();
}

std::string Zsh(const std::vector<FlagInfo>& flags) {
  std::ostringstream out;
  out << "#compdef ruleshift\n"
      << "# zsh completion for ruleshift, written from its flag table.\n"
      << "_arguments -s -S \\\n";
  for (std::size_t i = 0; i < flags.size(); ++i) {
    const FlagInfo& flag = flags[i];
    std::vector<std::string> exclusions = Spellings(flag);
    for (const std::string& other : Excluded(flags, flag)) {
      exclusions.push_back(other);
    }
    std::string help;
    for (char c : flag.help) {
      help += c == '[' || c == ']' || c == ':' || c == '\\' ? std::string("\\") + c : std::string(1, c);
    }
    std::string action;
    if (!flag.is_switch) {
      if (!flag.allowed.empty()) {
        action = ":" + flag.long_name + ":(" + Join(flag.allowed, " ") + ")";
      } else if (flag.takes_file) {
        action = ":file:_files";
      } else {
        action = ":" + flag.long_name + ": ";
      }
    }
    // One _arguments entry per spelling: exclusions, the option, its help
    // and what completes its value.
    std::vector<std::string> entries;
    for (const std::string& spelling : Spellings(flag)) {
      // A text flag's value may follow in the same word or the next one.
      const std::string suffix = flag.is_switch ? "" : (spelling.size() == 2 ? "+" : "=");
      std::string entry = "(";
      entry.append(Join(exclusions, " ")).append(")").append(spelling).append(suffix);
      entry.append("[").append(help).append("]").append(action);
      entries.push_back(Quote(entry));
    }
    out << "  " << Join(entries, " ") << (i + 1 < flags.size() ? " \\\n" : "\n");
  }
  return out.str();
}

std::string Fish(const std::vector<FlagInfo>& flags) {
  std::ostringstream out;
  out << "# fish completion for ruleshift, written from its flag table.\n"
      << "complete -c ruleshift -f\n";
  for (const FlagInfo& flag : flags) {
    out << "complete -c ruleshift";
    if (!flag.short_name.empty()) {
      out << " -s " << flag.short_name;
    }
    out << " -l " << flag.long_name;
    if (!flag.is_switch) {
      if (!flag.allowed.empty()) {
        // Each value with an empty description of its own (fish reads the
        // list as a command line: a tab, then ''), so the flag's
        // description is not repeated beside every value.
        std::vector<std::string> values;
        for (const std::string& value : flag.allowed) {
          values.push_back(value + "\\t''");
        }
        out << " -x -a \"" << Join(values, " ") << "\"";
      } else if (flag.takes_file) {
        out << " -r -F";
      } else {
        out << " -x";
      }
    }
    std::vector<std::string> conditions;
    for (const FlagInfo& other : flags) {
      for (const std::string& spelling : Excluded(flags, flag)) {
        if (spelling == "--" + other.long_name) {
          std::string test = "__fish_contains_opt";
          if (!other.short_name.empty()) {
            test += " -s " + other.short_name;
          }
          conditions.push_back("not " + test + " " + other.long_name);
        }
      }
    }
    if (!conditions.empty()) {
      out << " -n " << Quote(Join(conditions, "; and "));
    }
    out << " -d " << Quote(flag.help) << "\n";
  }
  return out.str();
}

// The page's options, as a module for its form: every flag that takes a
// value other than a file (the page gives the document itself), with its
// name, help text, default and allowed values.
std::string PageFlags(const std::vector<FlagInfo>& flags) {
  memory::Buffer out;
  const auto text = [&out](std::string_view s) { jsonwrite::AppendQuoted(out, s); };
  out.Append("// The options of the page's form, written from ruleshift's flag table.\nexport default [\n");
  for (const FlagInfo& flag : flags) {
    if (flag.is_switch || flag.takes_file) {
      continue;
    }
    out.Append("  { \"name\": ");
    text(flag.long_name);
    out.Append(", \"help\": ");
    text(flag.help);
    out.Append(", \"default\": ");
    text(flag.default_value.value_or(""));
    out.Append(", \"allowed\": [");
    for (std::size_t i = 0; i < flag.allowed.size(); ++i) {
      out.Append(i == 0 ? "" : ", ");
      text(flag.allowed[i]);
    }
    out.Append("] },\n");
  }
  out.Append("];\n");
  return std::string(out.view());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: completions DIR\n";
    return 2;
  }
  const cli::App app = cli::AppOf(cmd::kProgram, cmd::kDescription, cmd::ConvertCmd::Flags());
  const std::vector<FlagInfo> flags = cli::ListedFlags(app);
  const std::string dir = argv[1];
  const std::vector<std::pair<std::string, std::string>> files = {{dir + "/ruleshift.bash", Bash(flags)},
                                                                  {dir + "/_ruleshift", Zsh(flags)},
                                                                  {dir + "/ruleshift.fish", Fish(flags)},
                                                                  {dir + "/page-flags.js", PageFlags(flags)}};
  for (const auto& [path, text] : files) {
    std::ofstream file(path, std::ios::binary);
    file << text;
    if (!file) {
      std::cerr << "completions: cannot write " << path << "\n";
      return 1;
    }
  }
  return 0;
}
