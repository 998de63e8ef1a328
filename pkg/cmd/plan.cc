// The plan: how every decision of a run is written, learnt from the
// encoder's own rendering of two sample decisions and cut around their
// texts; and the document written row by row through it.
#include "plan.h"

#include <algorithm>
#include <limits>
#include <optional>
#include <utility>

#include "decision.h"
#include "jsonwrite/jsonwrite.h"
#include "smallsort/smallsort.h"

namespace cmd {
namespace {

constexpr std::array<Column, 4> kTextColumns = {kObjectType, kObjectId, kRelation, kSubjectId};

// The sample text of row `row`, column `column`: a marker that the writer
// leaves as it is and that no option holds.
std::string SampleText(const std::string& marker, int row, std::size_t column) {
  return marker + std::to_string(row) + "-" + std::to_string(column) + "@";
}

// A marker prefix that none of the option values holds.
std::string MarkerFor(const SharedValues& shared) {
  std::string marker = "@ruleshift-cell-";
  auto held = [&](const std::string& m) {
    for (const std::string* option : {&shared.policy_name, &shared.policy_path, &shared.policy_rule}) {
      if (option->find(m) != std::string::npos) {
        return true;
      }
    }
    return false;
  };
  while (held(marker)) {
    marker += '@';
  }
  return marker;
}

}  // namespace

Plan::Plan(const SharedValues& shared) {
  const std::string marker = MarkerFor(shared);
  // Two samples of two rows, so that each flag is seen before another row
  // and at the end.
  for (const auto& [first, second] : {std::pair{true, false}, std::pair{false, true}}) {
    DecisionAssertions sample;
    int row = 0;
    for (bool flag : {first, second}) {
      std::array<std::string, kTextColumns.size()> texts;
      for (Column c : kTextColumns) {
        texts[c] = SampleText(marker, row, c);
      }
      FillDecision(shared, texts[kObjectType], texts[kObjectId], texts[kRelation], texts[kSubjectId], flag,
                   *sample.add_assertions());
      ++row;
    }
    // A sample the document types cannot hold is written from the
    // generated classes: the same text, or the same failure.
    const auto as_written = AsDocumentType(sample);
    memory::Buffer text;
    if (auto encoded = RenderTree(as_written != nullptr ? *as_written : sample, text); !encoded) {
      failure_ = std::move(encoded.error());
      return;
    }
    if (!Cut(text.view(), first, second, marker)) {
      usable_ = false;
      return;
    }
  }
  usable_ = true;
}

// Finds the quoted sample texts of both rows; yields false unless the two
// rows show them in the same order with the same pieces in between, and
// both samples agree on the pieces they share.
bool Plan::Cut(std::string_view text, bool first, bool second, const std::string& marker) {
  struct Found {
    std::size_t at;  // the opening quote
    std::size_t size;
    std::size_t column;
  };
  std::array<std::vector<Found>, 2> rows;
  for (int row = 0; row < 2; ++row) {
    for (Column c : kTextColumns) {
      std::string quoted(1, '"');
      quoted += SampleText(marker, row, c);
      quoted += '"';
      const std::size_t at = text.find(quoted);
      if (at == std::string_view::npos || text.find(quoted, at + 1) != std::string_view::npos) {
        return false;
      }
      rows[static_cast<std::size_t>(row)].push_back({at, quoted.size(), c});
    }
    // Four texts, in the order they show.
    auto& found = rows[static_cast<std::size_t>(row)];
    smallsort::Sort(found.begin(), found.end(), [](const Found& a, const Found& b) { return a.at < b.at; });
  }
  if (rows[0].back().at > rows[1].front().at) {
    return false;
  }
  std::vector<std::size_t> slots;
  std::vector<std::string> inner;
  for (std::size_t i = 0; i < rows[0].size(); ++i) {
    if (rows[0][i].column != rows[1][i].column) {
      return false;
    }
    slots.push_back(rows[0][i].column);
    if (i > 0) {
      std::array<std::string_view, 2> piece;
      for (std::size_t r = 0; r < 2; ++r) {
        const std::size_t from = rows[r][i - 1].at + rows[r][i - 1].size;
        piece[r] = text.substr(from, rows[r][i].at - from);
      }
      if (piece[0] != piece[1]) {
        return false;
      }
      inner.emplace_back(piece[0]);
    }
  }
  const std::string head(text.substr(0, rows[0].front().at));
  const std::size_t after_first = rows[0].back().at + rows[0].back().size;
  const std::size_t after_second = rows[1].back().at + rows[1].back().size;
  if (!head_.empty() && (head != head_ || slots != slots_ || inner != inner_)) {
    return false;
  }
  head_ = head;
  slots_ = std::move(slots);
  inner_ = std::move(inner);
  between_[first ? 1 : 0] = std::string(text.substr(after_first, rows[1].front().at - after_first));
  tail_[second ? 1 : 0] = std::string(text.substr(after_second));
  return true;
}

std::size_t Plan::Room(std::size_t chunk) const {
  std::size_t piece = std::max({head_.size(), between_[0].size(), between_[1].size(), tail_[0].size(), tail_[1].size(),
                                jsonwrite::kQuotedSliceRoom});
  for (const std::string& inner : inner_) {
    piece = std::max(piece, inner.size());
  }
  return chunk + piece;
}

std::size_t Plan::MostBytes(std::size_t rows, std::size_t text_bytes) const {
  constexpr std::size_t kAll = std::numeric_limits<std::size_t>::max();
  // A row's pieces, with the quotes of its texts.
  std::size_t row = std::max(between_[0].size(), between_[1].size()) + 2 * slots_.size();
  for (const std::string& inner : inner_) {
    row += inner.size();
  }
  const std::size_t ends = head_.size() + std::max(tail_[0].size(), tail_[1].size());
  if (rows > (kAll - ends) / row) {
    return kAll;
  }
  const std::size_t pieces = ends + rows * row;
  if (text_bytes > (kAll - pieces) / 6) {
    return kAll;
  }
  return pieces + text_bytes * 6;
}

void Plan::Render(Checks& checks, WritePool& pool, std::size_t chunk) const {
  // Rows and input go back in steps of this many rows.
  constexpr std::size_t kReleaseEvery = 8192;
  memory::Buffer& out = pool.out();
  const std::function<void()> spill = [&pool] { pool.Flush(); };
  // A piece of the plan, after handing on what the buffer holds when it
  // has no room for it.
  const auto append = [&](std::string_view piece) {
    if (out.capacity() - out.size() < piece.size()) {
      pool.Flush();
    }
    out.Append(piece);
  };
  const std::size_t n = checks.size();
  append(head_);
  for (std::size_t row = 0; row < n && pool.ok(); ++row) {
    if (row > 0) {
      append(between_[checks.Flag(row - 1, kExpected) ? 1 : 0]);
      if (row % kReleaseEvery == 0) {
        checks.Release(row);
      }
    }
    for (std::size_t i = 0; i < slots_.size(); ++i) {
      if (i > 0) {
        append(inner_[i - 1]);
      }
      // Texts from the decoder are valid UTF-8. They are escaped a slice at
      // a time, handing on first what the buffer holds when it has no room
      // for one.
      (void)jsonwrite::AppendQuoted(out, checks.Cell(row, slots_[i]), spill);
    }
    if (out.size() >= chunk) {
      pool.Flush();
    }
  }
  if (pool.ok()) {
    append(tail_[checks.Flag(n - 1, kExpected) ? 1 : 0]);
    pool.Flush();
  }
}

}  // namespace cmd
