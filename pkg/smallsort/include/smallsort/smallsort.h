// Sorting the few elements of a small range, stably, by insertion: far less
// code than std::sort, which the WebAssembly module would carry for ranges
// of a handful of elements (the module counts its bytes; std::sort's speed
// only shows on long ranges).
#pragma once

#include <algorithm>
#include <iterator>

namespace smallsort {

template <typename Iterator, typename Less>
void Sort(Iterator first, Iterator last, Less less) {
  for (Iterator next = first; next != last; ++next) {
    std::rotate(std::upper_bound(first, next, *next, less), next, std::next(next));
  }
}

}  // namespace smallsort
