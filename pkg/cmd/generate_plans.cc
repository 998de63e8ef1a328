// Writes the plans of the usual options: for every identity type, the plan
// learnt with marker texts for the policy name, path and rule, each quoted
// marker then replaced by its mark (PlanTexts::kMarks), as C++ data:
//   generate_plans FILE
// A run fills its own option texts in at the marks (built_plans.cc).
#include <cstdio>
#include <fstream>
#include <iostream>
#include <set>
#include <string>

#include "plan.h"
#include "tolmar/authorizer/v2/api/identity_context.pb.h"

namespace {

// Texts that neither the encoder nor the plan's own cell markers change.
constexpr std::array<const char*, cmd::PlanTexts::kMarks.size()> kOptionMarkers = {
    "@ruleshift-option-name@", "@ruleshift-option-path@", "@ruleshift-option-rule@"};

// `text` with each quoted option marker replaced by its mark; counts in
// `seen` how often each showed. False when a mark is there already or a
// marker shows otherwise than quoted.
bool Mark(std::string_view text, std::string& marked, std::array<int, kOptionMarkers.size()>& seen) {
  marked.assign(text);
  for (char mark : cmd::PlanTexts::kMarks) {
    if (marked.find(mark) != std::string::npos) {
      return false;
    }
  }
  for (std::size_t i = 0; i < kOptionMarkers.size(); ++i) {
    const std::string quoted = std::string("\"") + kOptionMarkers[i] + "\"";
    for (std::size_t at = 0; (at = marked.find(quoted, at)) != std::string::npos;) {
      marked.replace(at, quoted.size(), 1, cmd::PlanTexts::kMarks[i]);
      ++seen[i];
    }
    if (marked.find(kOptionMarkers[i]) != std::string::npos) {
      return false;
    }
  }
  return true;
}

// `text` as a C++ string literal.
std::string Literal(std::string_view text) {
  std::string out = "\"";
  for (char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '\n') {
      out += "\\n";
    } else if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (byte >= 0x20 && byte < 0x7f && c != '?') {
      out += c;
    } else {
      char escaped[8];
      (void)std::snprintf(escaped, sizeof escaped, "\\%03o", static_cast<unsigned>(byte));
      out += escaped;
    }
  }
  return out + "\"";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: generate_plans FILE\n";
    return 2;
  }
  std::string entries;
  std::set<int> done;
  const auto* types = tolmar::authorizer::v2::api::IdentityType_descriptor();
  for (int v = 0; v < types->value_count(); ++v) {
    const int number = types->value(v)->number();
    if (!done.insert(number).second) {
      continue;
    }
    cmd::SharedValues shared;
    shared.identity_type = static_cast<tolmar::authorizer::v2::api::IdentityType>(number);
    shared.policy_name = kOptionMarkers[0];
    shared.policy_path = kOptionMarkers[1];
    shared.policy_rule = kOptionMarkers[2];
    const cmd::Plan plan(shared);
    const auto texts = plan.Texts();
    if (plan.failure() || !texts) {
      std::cerr << "generate_plans: no plan learnt for " << types->value(v)->name() << "\n";
      return 1;
    }
    std::array<int, kOptionMarkers.size()> seen{};
    std::string marked;
    const auto literal = [&](std::string_view text) {
      if (!Mark(text, marked, seen)) {
        std::cerr << "generate_plans: an option text of " << types->value(v)->name() << " shows unquoted\n";
        std::exit(1);
      }
      return Literal(marked);
    };
    std::string entry = "    {" + std::to_string(number) + ",\n     " + literal(texts->head) + ",\n     {";
    for (std::size_t i = 0; i < texts->slots.size(); ++i) {
      entry += (i > 0 ? ", " : "") + std::to_string(texts->slots[i]);
    }
    entry += "},\n     {";
    for (std::size_t i = 0; i < texts->inner.size(); ++i) {
      entry += (i > 0 ? ",\n      " : "") + literal(texts->inner[i]);
    }
    entry += "},\n     {" + literal(texts->between[0]) + ",\n      " + literal(texts->between[1]) + "},\n     {" +
             literal(texts->tail[0]) + ",\n      " + literal(texts->tail[1]) + "}},\n";
    for (int count : seen) {
      if (count == 0) {
        std::cerr << "generate_plans: an option text of " << types->value(v)->name() << " does not show\n";
        return 1;
      }
    }
    entries += entry;
  }
  std::ofstream out(argv[1], std::ios::binary);
  out << "// Written by the build (pkg/cmd/generate_plans.cc): the plan of each\n"
         "// identity type, with the option texts marked.\n"
         "constexpr PlanTexts kBuiltPlans[] = {\n"
      << entries << "};\n";
  out.close();
  if (!out) {
    std::cerr << "generate_plans: cannot write " << argv[1] << "\n";
    return 1;
  }
  return 0;
}
