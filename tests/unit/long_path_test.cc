// The form in which the Windows program opens paths of any length.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fileio/fileio.h"

namespace {

// Feeds fileio::LongPathForm a path and a current directory and compares the result with the exact
// form expected, first against a short directory, then against a deep one. Short paths come back
// untouched, while long ones are made absolute, cleaned and given the extended prefix, or become a
// device path when their last part names a device. DeviceOf, the name check, is then tried on its
// own. No files are opened, so the cases are pure string work.
TEST(LongPath, LongPathsBecomeAbsoluteCleanAndPrefixed) {
  const std::u16string a(130, u'a');
  const std::u16string b(130, u'b');
  const std::u16string cwd = u"C:\\work\\dir";
  struct Case {
    std::string name;
    std::u16string path;
    std::u16string form;
  };
  const std::vector<Case> cases = {
      {"short_stays", u"in.json", u"in.json"},
      {"short_absolute_stays", u"C:/x/../y.json", u"C:/x/../y.json"},
      {"absolute", u"C:\\" + a + u"\\" + b, u"\\\\?\\C:\\" + a + u"\\" + b},
      {"forward_slashes", u"C:/" + a + u"/" + b, u"\\\\?\\C:\\" + a + u"\\" + b},
      {"relative", a + u"\\" + b, u"\\\\?\\C:\\work\\dir\\" + a + u"\\" + b},
      {"dot_and_dotdot", u".\\" + a + u"\\..\\..\\x\\.\\" + b, u"\\\\?\\C:\\work\\x\\" + b},
      {"dotdot_stops_at_root", u"C:\\..\\..\\" + a + u"\\" + b, u"\\\\?\\C:\\" + a + u"\\" + b},
      {"rooted_without_drive", u"\\" + a + u"\\" + b, u"\\\\?\\C:\\" + a + u"\\" + b},
      {"same_drive_relative", u"c:" + a + u"\\" + b, u"\\\\?\\C:\\work\\dir\\" + a + u"\\" + b},
      {"other_drive_relative_stays", u"D:" + a + u"\\" + b, u"D:" + a + u"\\" + b},
      {"unc", u"\\\\server\\share\\" + a + u"\\" + b, u"\\\\?\\UNC\\server\\share\\" + a + u"\\" + b},
      {"unc_forward_slashes", u"//server/share/" + a + u"/" + b, u"\\\\?\\UNC\\server\\share\\" + a + u"\\" + b},
      {"trailing_dots_and_blanks", u"C:\\" + a + u".\\" + b + u". . ", u"\\\\?\\C:\\" + a + u"\\" + b},
      {"doubled_separators", u"C:\\\\" + a + u"\\\\\\" + b + u"\\", u"\\\\?\\C:\\" + a + u"\\" + b},
      {"already_extended", u"\\\\?\\C:\\" + a + u"\\..\\" + b, u"\\\\?\\C:\\" + a + u"\\..\\" + b},
      {"device_namespace", u"\\\\.\\" + a + b, u"\\\\.\\" + a + b},
  };
  for (const Case& c : cases) {
    // Comparing inside EXPECT_TRUE means a failure shows the case name but not the two strings.
    EXPECT_TRUE(fileio::LongPathForm(c.path, cwd) == c.form) << c.name;
  }
  // Short paths that are long only with the current directory; a current
  // directory already in the long form.
  const std::u16string deep = u"C:\\" + a + u"\\" + std::u16string(110, u'd');
  // deep has 244 characters, so in.json joined to it gives 252 and already counts as long. An
  // absolute path ignores the directory and stays short.
  const std::vector<Case> relative = {
      {"short_in_a_deep_directory", u"in.json", u"\\\\?\\" + deep + u"\\in.json"},
      {"dotdot_in_a_deep_directory", u"..\\x.json", u"\\\\?\\C:\\" + a + u"\\x.json"},
      {"absolute_short_stays", u"C:\\x.json", u"C:\\x.json"},
  };
  for (const Case& c : relative) {
    EXPECT_TRUE(fileio::LongPathForm(c.path, deep) == c.form) << c.name;
  }
  // A directory that already has the prefix must not get a second one.
  const std::u16string prefixed = u"\\\\?\\C:\\" + a + u"\\" + b;
  EXPECT_TRUE(fileio::LongPathForm(u"x.json", prefixed) == prefixed + u"\\x.json");
  EXPECT_TRUE(fileio::LongPathForm(u"x.json", u"\\\\?\\UNC\\host\\share\\" + a + u"\\" + b) ==
              u"\\\\?\\UNC\\host\\share\\" + a + u"\\" + b + u"\\x.json");

  // A long path whose last part names a device is that device, as the short
  // one is; a name that only looks like one is a file.
  const std::vector<Case> devices = {
      {"con", u"C:\\" + a + u"\\" + b + u"\\CON", u"\\\\.\\CON"},
      {"aux_with_extension", u"C:\\" + a + u"\\" + b + u"\\aux.json", u"\\\\.\\AUX"},
      {"nul_with_blanks", u"C:\\" + a + u"\\" + b + u"\\nul .txt", u"\\\\.\\NUL"},
      {"lpt1", u"C:\\" + a + u"\\" + b + u"\\Lpt1", u"\\\\.\\LPT1"},
      {"conout", u"C:\\" + a + u"\\" + b + u"\\CONOUT$", u"\\\\.\\CONOUT$"},
      {"relative_in_a_deep_directory", u"aux.json", u"\\\\.\\AUX"},
      {"bare_name_in_a_deep_directory", u"CON", u"\\\\.\\CON"},
      {"com10_is_a_file", u"C:\\" + a + u"\\" + b + u"\\COM10", u"\\\\?\\C:\\" + a + u"\\" + b + u"\\COM10"},
      {"console_is_a_file", u"C:\\" + a + u"\\" + b + u"\\console.json",
       u"\\\\?\\C:\\" + a + u"\\" + b + u"\\console.json"},
      {"device_as_a_folder_is_a_folder", u"C:\\" + a + u"\\con\\" + b, u"\\\\?\\C:\\" + a + u"\\con\\" + b},
  };
  // deep matters just to the two relative cases; the others are absolute.
  for (const Case& c : devices) {
    EXPECT_TRUE(fileio::LongPathForm(c.path, deep) == c.form) << c.name;
  }

  // An empty device means that the path names no device.
  struct Named {
    std::u16string path;
    std::u16string device;
  };
  // Only the last part counts, in any case, without its extension and the blanks before it: "lpt1
  // .x" gives LPT1, but con as a folder gives nothing.
  const std::vector<Named> named = {
      {u"CON", u"CON"},
      {u"con", u"CON"},
      {u"C:\\dir\\conout$", u"CONOUT$"},
      {u"aux.json", u"AUX"},
      {u"D:nul", u"NUL"},
      {u"dir/com9.txt", u"COM9"},
      {u"lpt1 .x", u"LPT1"},
      {u"con\\x.json", u""},
      {u"console", u""},
      {u"COM0", u""},
      {u"", u""},
      {u"C:\\", u""},
  };
  for (const Named& n : named) {
    EXPECT_TRUE(fileio::DeviceOf(n.path) == n.device) << std::string(n.path.begin(), n.path.end());
  }

  // Against a current directory on a share.
  EXPECT_TRUE(fileio::LongPathForm(a + u"\\" + b, u"\\\\host\\share\\d") ==
              u"\\\\?\\UNC\\host\\share\\d\\" + a + u"\\" + b);
  // A rooted path on a share starts at \\host\share, so the directory d is dropped while the share
  // name stays.
  EXPECT_TRUE(fileio::LongPathForm(u"\\" + a + u"\\" + b, u"\\\\host\\share\\d") ==
              u"\\\\?\\UNC\\host\\share\\" + a + u"\\" + b);
}

}  // namespace
