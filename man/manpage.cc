// Writes the manual page ruleshift(1): name, synopsis and options come from
// the same flag table that drives the parser and the help screen; the
// sections after them are the hand-written roff file named as the argument.
//
//   manpage SECTIONS.roff VERSION DATE > ruleshift.1
//
// VERSION and DATE (YYYY-MM-DD, may be empty) are the build's stamps, shown
// in the page's footer.
#include <cctype>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "cli/cli.h"
#include "cmd/convert.h"

namespace {

// Text as roff reads it literally: backslashes and hyphens escaped, and no
// line that starts with a control character.
std::string Roff(std::string_view text) {
  std::string out;
  for (char c : text) {
    if (c == '\\') {
      out += "\\e";
    } else if (c == '-') {
      out += "\\-";
    } else {
      out += c;
    }
  }
  if (!out.empty() && (out[0] == '.' || out[0] == '\'')) {
    out.insert(0, "\\&");
  }
  return out;
}

std::string Quoted(std::string_view text) {
  std::string out(1, '"');
  out += Roff(text);
  out += '"';
  return out;
}

void Option(std::ostream& out, const cli::FlagInfo& flag) {
  out << ".TP\n";
  if (!flag.short_name.empty()) {
    out << "\\fB\\-" << Roff(flag.short_name) << "\\fR, ";
  }
  out << "\\fB\\-\\-" << Roff(flag.long_name) << "\\fR";
  if (!flag.is_switch) {
    const std::string value = flag.default_value ? Roff(*flag.default_value) : Roff(flag.value_name);
    out << "=\\fI" << value << "\\fR";
  }
  out << "\n";
  // A help text that lists the allowed values, "(a|b|c)", lists them once
  // here: after "One of".
  std::string text = flag.help;
  if (!flag.allowed.empty()) {
    std::string listed = " (";
    for (std::size_t i = 0; i < flag.allowed.size(); ++i) {
      listed += (i == 0 ? "" : "|");
      listed += flag.allowed[i];
    }
    listed += ")";
    if (text.ends_with(listed)) {
      text.resize(text.size() - listed.size());
    }
  }
  std::string help = Roff(text);
  if (!help.empty()) {
    help[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(help[0])));
  }
  out << help << (help.ends_with('.') ? "" : ".");
  if (flag.default_value) {
    out << " Default: " << Quoted(*flag.default_value) << ".";
  }
  if (!flag.allowed.empty()) {
    out << " One of";
    for (std::size_t i = 0; i < flag.allowed.size(); ++i) {
      out << (i == 0 ? " " : ", ") << Quoted(flag.allowed[i]);
    }
    out << ".";
  }
  out << "\n";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::cerr << "usage: manpage SECTIONS.roff VERSION DATE\n";
    return 2;
  }
  std::ifstream sections(argv[1]);
  if (!sections) {
    std::cerr << "manpage: cannot read " << argv[1] << "\n";
    return 1;
  }
  const cli::App app = cli::AppOf(cmd::kProgram, cmd::kDescription, cmd::ConvertCmd::Flags());
  std::ostringstream out;
  out << ".TH RULESHIFT 1 " << Quoted(argv[3]) << " " << Quoted(std::string("ruleshift ") + argv[2])
      << " \"User Commands\"\n";
  out << ".SH NAME\n" << app.name << " \\- " << Roff(app.description) << "\n";
  out << ".SH SYNOPSIS\n.B " << app.name << "\n[\\fIflags\\fR]\n";
  out << ".SH DESCRIPTION\n";
  out << "\\fB" << app.name << "\\fR reads a document of directory relation checks and writes the same checks as "
      << "authorizer decision requests, each with the outcome its author expects.\n";
  out << "Exactly one of \\fB\\-\\-input\\fR and \\fB\\-\\-stdin\\fR chooses the input; without "
      << "\\fB\\-\\-output\\fR the document goes to standard output.\n";
  out << "Without arguments, the help screen is printed.\n";
  out << ".SH OPTIONS\n";
  for (const cli::FlagInfo& flag : cli::ListedFlags(app)) {
    Option(out, flag);
  }
  out << sections.rdbuf();
  std::cout << out.str();
  return std::cout ? 0 : 1;
}
