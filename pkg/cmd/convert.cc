#include "cmd/convert.h"

#include <cctype>

#include "fileio/fileio.h"
#include "memory/memory.h"
#include "plan.h"
#include "protojson/rows.h"
#include "status/status.h"
#include "tolmar/authorizer/v2/api/identity_context.pb.h"
#include "version/version.h"

namespace cmd {
namespace {

using IdentityTypeValue = tolmar::authorizer::v2::api::IdentityType;

// The identity type for an option value: "IDENTITY_TYPE_" and the value in
// upper case, looked up among the declared names; 0 when not declared.
IdentityTypeValue ResolveIdentityType(const std::string& option) {
  std::string name = "IDENTITY_TYPE_";
  for (char c : option) {
    name.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(c))));
  }
  IdentityTypeValue type = tolmar::authorizer::v2::api::IDENTITY_TYPE_UNKNOWN;
  if (!tolmar::authorizer::v2::api::IdentityType_Parse(name, &type)) {
    return tolmar::authorizer::v2::api::IDENTITY_TYPE_UNKNOWN;
  }
  return type;
}

// A step's failure when memory runs out in it; files the step opened are
// closed by the unwinding.
failure::Failure RanOut() {
  return failure::Failure{failure::kOutOfMemory};
}

}  // namespace

const protojson::RowShape& CheckShape() {
  static const protojson::RowShape shape = [] {
    using tolmar::directory::reader::v3::CheckRequest;
    using tolmar::ruleshift::api::CheckAssertion;
    const auto* check = CheckAssertion::descriptor()->FindFieldByName("check");
    auto in_check = [&](const char* name) {
      return std::vector<const google::protobuf::FieldDescriptor*>{check,
                                                                   CheckRequest::descriptor()->FindFieldByName(name)};
    };
    protojson::RowShape s;
    s.document = CheckAssertions::descriptor();
    s.list = CheckAssertions::descriptor()->FindFieldByName("assertions");
    s.columns = {in_check("object_type"),
                 in_check("object_id"),
                 in_check("relation"),
                 in_check("subject_id"),
                 {CheckAssertion::descriptor()->FindFieldByName("expected")}};
    return s;
  }();
  return shape;
}

Decisions::Decisions() = default;
Decisions::Decisions(Decisions&&) noexcept = default;
Decisions& Decisions::operator=(Decisions&&) noexcept = default;
Decisions::~Decisions() = default;

DecisionAssertions Decisions::Message() const {
  DecisionAssertions document;
  document.mutable_assertions()->Reserve(static_cast<int>(checks.size()));
  for (std::size_t row = 0; row < checks.size(); ++row) {
    FillDecision(*this, checks.Cell(row, kObjectType), checks.Cell(row, kObjectId), checks.Cell(row, kRelation),
                 checks.Cell(row, kSubjectId), checks.Flag(row, kExpected), *document.add_assertions());
  }
  return document;
}

std::vector<cli::Flag> ConvertCmd::Flags() {
  const std::vector<std::string> input_or_stdin = {"input", "stdin"};
  return {
      cli::Flag::Text("Input", &Input).Short("i").Help("assertions file path").Xor(input_or_stdin),
      cli::Flag::Text("Output", &Output).Short("o").Help("decisions file path"),
      cli::Flag::Text("PolicyName", &PolicyName).Help("policy name").Default("policy-rebac"),
      cli::Flag::Text("PolicyPath", &PolicyPath).Help("policy package path").Default("rebac.check"),
      cli::Flag::Text("PolicyRule", &PolicyRule).Help("policy rule name").Default("allowed"),
      cli::Flag::Text("IdentityType", &IdentityType)
          .Help("identity type (sub|jwt|manual|none)")
          .Default("sub")
          .Enum({"sub", "jwt", "manual", "none"}),
      cli::Flag::Switch("StdIn", &StdIn).Name("stdin").Help("read input from StdIn").Xor(input_or_stdin),
      cli::Flag::Switch("Version", &Version).Help("version info"),
  };
}

failure::Status ConvertCmd::Run(const procctx::Context& ctx) const {
  return failure::CatchingOutOfMemory([&] { return RunStages(ctx); }, RanOut);
}

failure::Status ConvertCmd::RunStages(const procctx::Context& ctx) const {
  // The stages get a context of their own, cancelled whichever way Run ends.
  procctx::Context child = procctx::Context::ChildOf(ctx);
  struct CancelOnReturn {
    procctx::Context& ctx;
    ~CancelOnReturn() { ctx.Cancel(); }
  } cancel_on_return{child};

  if (Version) {
    // A line that cannot be written is the command's failure.
    return fileio::WriteStdout(version::GetInfo().String() + "\n");
  }
  auto checks = load(child);
  if (!checks) {
    return std::unexpected(std::move(checks.error()));
  }
  auto decisions = transform(child, std::move(*checks));
  if (!decisions) {
    return std::unexpected(std::move(decisions.error()));
  }
  return persist(child, std::move(*decisions));
}

failure::Result<Checks> ConvertCmd::load(const procctx::Context& /*ctx*/) const {
  return failure::CatchingOutOfMemory([&] { return Load(); }, RanOut);
}

failure::Result<Decisions> ConvertCmd::transform(const procctx::Context& /*ctx*/, Checks checks) const {
  return failure::CatchingOutOfMemory([&]() -> failure::Result<Decisions> { return Transform(std::move(checks)); },
                                      RanOut);
}

failure::Status ConvertCmd::persist(const procctx::Context& /*ctx*/, Decisions decisions) const {
  return failure::CatchingOutOfMemory([&] { return Persist(std::move(decisions)); }, RanOut);
}

failure::Result<Checks> ConvertCmd::Load() const {
  fileio::File source;
  if (StdIn) {
    source = fileio::Stdin();
  }
  if (!Input.empty()) {
    auto is_directory = fileio::IsDirectory(Input);
    if (!is_directory) {
      return std::unexpected(std::move(is_directory.error()));
    }
    if (*is_directory) {
      return std::unexpected(status::Error(status::Code::kNotFound, Input));
    }
    auto opened = fileio::OpenForReading(Input);
    if (!opened) {
      return std::unexpected(std::move(opened.error()));
    }
    source = std::move(*opened);
  }
  if (!source.is_open()) {
    return failure::Fail("invalid argument");
  }
  // The source closes with `source` on every way out.
  memory::Buffer input;
  if (auto read = fileio::ReadAll(source, input); !read) {
    return std::unexpected(std::move(read.error()));
  }
  source.Close();
  return protojson::DecodeRows(std::move(input), CheckShape());
}

Decisions ConvertCmd::Transform(Checks checks) const {
  Decisions decisions;
  decisions.checks = std::move(checks);
  decisions.identity_type = ResolveIdentityType(IdentityType);
  decisions.policy_name = PolicyName;
  decisions.policy_path = PolicyPath;
  decisions.policy_rule = PolicyRule;
  decisions.plan = std::make_unique<Plan>(decisions);
  return decisions;
}

failure::Status ConvertCmd::Persist(Decisions decisions) const {
  fileio::File destination;
  if (Output.empty()) {
    destination = fileio::Stdout();
  } else {
    auto opened = fileio::OpenForWriting(Output);
    if (!opened) {
      return std::unexpected(std::move(opened.error()));
    }
    destination = std::move(*opened);
  }
  memory::Buffer text;
  if (auto rendered = Render(decisions, text); !rendered) {
    return rendered;
  }
  return fileio::WriteAll(destination, text.view());
}

}  // namespace cmd
