// Windows path syntax, kept apart from the system calls so that it can be
// tested anywhere.
#include <string>
#include <vector>

#include "fileio/fileio.h"

namespace fileio {
namespace {

constexpr std::size_t kLongFrom = 248;  // MAX_PATH less room for a file name

bool Separator(char16_t c) {
  return c == u'\\' || c == u'/';
}

bool DriveLetter(std::u16string_view p) {
  return p.size() >= 2 && p[1] == u':' && ((p[0] >= u'a' && p[0] <= u'z') || (p[0] >= u'A' && p[0] <= u'Z'));
}

char16_t Upper(char16_t c) {
  return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - u'a' + u'A') : c;
}

// Splits an absolute path into its root ("C:" or "\\server\share", without
// the separator after it) and the rest.
std::pair<std::u16string, std::u16string_view> Root(std::u16string_view p) {
  if (DriveLetter(p)) {
    return {std::u16string(p.substr(0, 2)), p.substr(2)};
  }
  // \\server\share
  std::size_t at = 2;
  for (int part = 0; part < 2; ++part) {
    while (at < p.size() && !Separator(p[at])) {
      ++at;
    }
    if (part == 0 && at < p.size()) {
      ++at;
    }
  }
  return {std::u16string(p.substr(0, at)), p.substr(at)};
}

// Appends the segments of `rest` to `segments`, as Windows reads them: "."
// goes, ".." takes the segment before it, one final dot of a segment goes,
// and the last segment loses its trailing dots and blanks.
void AddSegments(std::vector<std::u16string>& segments, std::u16string_view rest) {
  const bool ends_with_separator = !rest.empty() && Separator(rest.back());
  std::size_t at = 0;
  while (at < rest.size()) {
    std::size_t end = at;
    while (end < rest.size() && !Separator(rest[end])) {
      ++end;
    }
    std::u16string segment(rest.substr(at, end - at));
    at = end + 1;
    const bool last = end >= rest.size() && !ends_with_separator;
    if (segment.empty() || segment == u".") {
      continue;
    }
    if (segment == u"..") {
      if (!segments.empty()) {
        segments.pop_back();
      }
      continue;
    }
    if (last) {
      while (!segment.empty() && (segment.back() == u'.' || segment.back() == u' ')) {
        segment.pop_back();
      }
    } else if (segment.size() >= 2 && segment.back() == u'.' &&
               segment.find_first_not_of(u'.') != std::u16string::npos) {
      segment.pop_back();
    }
    if (!segment.empty()) {
      segments.push_back(std::move(segment));
    }
  }
}

bool Prefixed(std::u16string_view p) {
  return p.size() >= 4 && Separator(p[0]) && Separator(p[1]) && (p[2] == u'?' || p[2] == u'.') && Separator(p[3]);
}

// A current directory in the long form itself ("\\?\C:\dir",
// "\\?\UNC\host\share") as the plain path it stands for.
std::u16string_view Unprefixed(std::u16string_view cwd, std::u16string& scratch) {
  if (!Prefixed(cwd) || cwd[2] != u'?') {
    return cwd;
  }
  std::u16string_view rest = cwd.substr(4);
  if (rest.size() >= 4 && Upper(rest[0]) == u'U' && Upper(rest[1]) == u'N' && Upper(rest[2]) == u'C' &&
      Separator(rest[3])) {
    scratch = u"\\\\";
    scratch += rest.substr(4);
    return scratch;
  }
  return rest;
}

// The device a last path part names, as Windows reads one in a plain path
// whatever folder it is in: CON, PRN, AUX, NUL, COM1-9, LPT1-9, CONIN$ and
// CONOUT$, in any case, with any extension and trailing blanks ("aux.json",
// "con "). Empty when it names none.
std::u16string DeviceName(std::u16string_view part) {
  std::size_t end = part.find_first_of(u".:");
  std::u16string_view base = part.substr(0, end);
  while (!base.empty() && base.back() == u' ') {
    base.remove_suffix(1);
  }
  std::u16string name;
  for (char16_t c : base) {
    name.push_back(Upper(c));
  }
  if (name == u"CON" || name == u"PRN" || name == u"AUX" || name == u"NUL" || name == u"CONIN$" || name == u"CONOUT$") {
    return name;
  }
  if (name.size() == 4 && (name.starts_with(u"COM") || name.starts_with(u"LPT")) && name[3] >= u'1' &&
      name[3] <= u'9') {
    return name;
  }
  return {};
}

bool Absolute(std::u16string_view p) {
  return (Separator(p[0]) && Separator(p[1])) || (DriveLetter(p) && p.size() > 2 && Separator(p[2]));
}

}  // namespace

std::u16string DeviceOf(std::u16string_view path) {
  std::size_t at = path.size();
  while (at > 0 && !Separator(path[at - 1])) {
    --at;
  }
  if (at == 0 && DriveLetter(path)) {
    at = 2;
  }
  return DeviceName(path.substr(at));
}

std::u16string LongPathForm(std::u16string_view path, std::u16string_view current_directory) {
  std::u16string scratch;
  current_directory = Unprefixed(current_directory, scratch);
  // Windows limits the whole path, so a relative one counts with the
  // directory it is relative to.
  const bool relative = path.size() < 2 || !Absolute(path);
  const std::size_t full = relative ? current_directory.size() + 1 + path.size() : path.size();
  if (path.empty() || full < kLongFrom) {
    return std::u16string(path);
  }
  // Already in a form that Windows takes as it is.
  if (Prefixed(path)) {
    return std::u16string(path);
  }
  const bool unc = Separator(path[0]) && Separator(path[1]);
  std::u16string root;
  std::vector<std::u16string> segments;
  if (unc || (DriveLetter(path) && path.size() > 2 && Separator(path[2]))) {
    auto [r, rest] = Root(path);
    root = std::move(r);
    AddSegments(segments, rest);
  } else {
    // Relative to the current directory: the whole of it, its root alone
    // for "\dir", or, for "D:dir", only when it is on that same drive.
    if (DriveLetter(path) && !(DriveLetter(current_directory) && Upper(current_directory[0]) == Upper(path[0]))) {
      return std::u16string(path);
    }
    auto [r, rest] = Root(current_directory);
    root = std::move(r);
    if (!Separator(path[0])) {
      AddSegments(segments, rest);
    }
    AddSegments(segments, DriveLetter(path) ? path.substr(2) : path);
  }
  // A device keeps its meaning, as in the short form.
  if (!segments.empty()) {
    std::u16string device = DeviceName(segments.back());
    if (!device.empty()) {
      return u"\\\\.\\" + device;
    }
  }
  std::u16string out = u"\\\\?\\";
  if (Separator(root[0])) {
    out += u"UNC\\";
    for (char16_t c : root.substr(2)) {
      out.push_back(Separator(c) ? u'\\' : c);
    }
  } else {
    out += root;
  }
  for (const std::u16string& segment : segments) {
    out += u'\\';
    out += segment;
  }
  if (segments.empty()) {
    out += u'\\';
  }
  return out;
}

}  // namespace fileio
