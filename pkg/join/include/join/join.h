// Texts joined into one, with a separator between each two.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace join {

inline std::string Join(const std::vector<std::string>& items, std::string_view separator) {
  std::string joined;
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (i > 0) {
      joined += separator;
    }
    joined += items[i];
  }
  return joined;
}

}  // namespace join
