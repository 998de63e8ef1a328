// A deterministic check-assertion document of N assertions: realistic ids
// and relations, some escapes and non-ASCII text, both key spellings,
// expected outcomes mixed.
#pragma once

#include <cstdint>
#include <string>

namespace bench {

inline std::string GenerateChecks(std::size_t n) {
  static const char* const kObjectTypes[] = {"document", "folder", "tenant", "project", "workspace.item"};
  static const char* const kRelations[] = {"can_read", "can_write", "owner", "viewer", "can_delete", "member"};
  static const char* const kSubjectTypes[] = {"user", "group", "service_account"};
  static const char* const kNames[] = {"alice", "bob", "carol", "dave", "eve", "frank", "grace", "heidi"};
  std::string out;
  // A size estimate to limit regrowth; the string can still grow past it.
  out.reserve(n * 260 + 32);
  out += "{\n  \"assertions\": [\n";
  // The seed is fixed, so the same n gives the same bytes on every run. It must not be zero,
  // because the xorshift steps below would then yield zero forever.
  std::uint64_t state = 0x9E3779B97F4A7C15ULL;
  auto next = [&state]() {
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    return state;
  };
  for (std::size_t i = 0; i < n; ++i) {
    // One draw per assertion feeds every choice below through different shifts. An extra draw
    // would change all the assertions after it.
    const std::uint64_t r = next();
    // Chosen once per assertion, so one object never mixes the two key spellings.
    const bool camel = (r & 1) != 0;
    std::string subject = std::string(kNames[(r >> 8) % 8]) + "-" + std::to_string((r >> 16) % 100000);
    // Four of the sixteen cases add a suffix, so about a quarter of the subjects are unusual. With
    // case 2, alice-42 is written as alice-42\"q\", which a JSON reader takes as alice-42"q".
    switch ((r >> 40) % 16) {
      case 0: subject += "-\\u00e9t\\u00e9"; break;  // escaped non-ASCII
      case 1: subject += "-日本"; break;             // raw non-ASCII
      case 2: subject += "\\\"q\\\""; break;         // escaped quotes
      case 3: subject += "<&>"; break;               // escaped on output
      default: break;
    }
    out += "    {\n      \"check\": {\n";
    out += camel ? "        \"objectType\": \"" : "        \"object_type\": \"";
    out += kObjectTypes[(r >> 4) % 5];
    out += camel ? "\",\n        \"objectId\": \"" : "\",\n        \"object_id\": \"";
    out += "obj-" + std::to_string((r >> 24) % 1000000);
    out += "\",\n        \"relation\": \"";
    out += kRelations[(r >> 32) % 6];
    out += camel ? "\",\n        \"subjectType\": \"" : "\",\n        \"subject_type\": \"";
    out += kSubjectTypes[(r >> 48) % 3];
    out += camel ? "\",\n        \"subjectId\": \"" : "\",\n        \"subject_id\": \"";
    out += subject;
    out += "\"";
    if ((r >> 52) % 8 == 0) {
      out += ",\n        \"trace\": true";
    }
    out += "\n      },\n      \"expected\": ";
    out += ((r >> 56) & 1) != 0 ? "true" : "false";
    // The last assertion gets no comma; n = 0 skips the loop and leaves an empty array.
    out += i + 1 < n ? "\n    },\n" : "\n    }\n";
  }
  out += "  ]\n}\n";
  return out;
}

}  // namespace bench
