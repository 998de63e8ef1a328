// The form in which the Windows program opens paths of any length.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fileio/fileio.h"

namespace {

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
    EXPECT_TRUE(fileio::LongPathForm(c.path, cwd) == c.form) << c.name;
  }
  // Against a current directory on a share.
  EXPECT_TRUE(fileio::LongPathForm(a + u"\\" + b, u"\\\\host\\share\\d") ==
              u"\\\\?\\UNC\\host\\share\\d\\" + a + u"\\" + b);
  EXPECT_TRUE(fileio::LongPathForm(u"\\" + a + u"\\" + b, u"\\\\host\\share\\d") ==
              u"\\\\?\\UNC\\host\\share\\" + a + u"\\" + b);
}

}  // namespace
