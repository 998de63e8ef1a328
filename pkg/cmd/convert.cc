#include "cmd/convert.h"

#include <unistd.h>

#include <cctype>
#include <new>

#include "fileio/fileio.h"
#include "jsonwrite/jsonwrite.h"
#include "memory/memory.h"
#include "protojson/protojson.h"
#include "resource/resource.h"
#include "status/status.h"
#include "tolmar/authorizer/v2/api/identity_context.pb.h"
#include "tolmar/authorizer/v2/api/policy_instance.pb.h"
#include "version/version.h"

namespace cmd {
namespace {

using IdentityTypeValue = tolmar::authorizer::v2::api::IdentityType;
using tolmar::authorizer::v2::api::PolicyInstance;

std::unique_ptr<google::protobuf::Arena> NewArena() {
  return std::make_unique<google::protobuf::Arena>(memory::HugePageArenaOptions());
}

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

// The deprecated policy-instance label is never part of the output
// document: it is left out of every assertion's policy instance.
protojson::EncodeOptions WithoutInstanceLabel() {
  return protojson::EncodeOptions{{PolicyInstance::descriptor()->FindFieldByName("instance_label")}};
}

// Rough size of one rendered decision, to size the output buffer once.
constexpr std::size_t kBytesPerDecision = 512;

// Runs one step; memory that runs out anywhere in it becomes the step's
// failure instead of ending the process. What the step built so far goes
// with the unwinding, and files it opened are closed.
template <class Step>
auto FailingOutOfMemory(Step step) -> decltype(step()) {
  try {
    return step();
  } catch (const std::bad_alloc&) {
    return failure::Fail(failure::kOutOfMemory);
  }
}

}  // namespace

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
  return FailingOutOfMemory([&] { return RunStages(ctx); });
}

failure::Status ConvertCmd::RunStages(const procctx::Context& ctx) const {
  // The stages get a context of their own, cancelled whichever way Run ends.
  procctx::Context child = procctx::Context::ChildOf(ctx);
  struct CancelOnReturn {
    procctx::Context& ctx;
    ~CancelOnReturn() { ctx.Cancel(); }
  } cancel_on_return{child};

  if (Version) {
    (void)fileio::WriteAll(STDOUT_FILENO, "/dev/stdout", version::GetInfo().String() + "\n");
    return {};
  }
  auto checks = load(child);
  if (!checks) {
    return std::unexpected(std::move(checks.error()));
  }
  auto decisions = transform(child, std::move(*checks));
  if (!decisions) {
    return std::unexpected(std::move(decisions.error()));
  }
  return persist(child, **decisions);
}

failure::Result<Owned<CheckAssertions>> ConvertCmd::load(const procctx::Context& ctx) const {
  return FailingOutOfMemory([&] { return Load(ctx); });
}

failure::Result<Owned<DecisionAssertions>> ConvertCmd::transform(const procctx::Context& ctx,
                                                                 Owned<CheckAssertions> checks) const {
  return FailingOutOfMemory([&] { return Transform(ctx, std::move(checks)); });
}

failure::Status ConvertCmd::persist(const procctx::Context& ctx, const DecisionAssertions& decisions) const {
  return FailingOutOfMemory([&] { return Persist(ctx, decisions); });
}

failure::Result<Owned<CheckAssertions>> ConvertCmd::Load(const procctx::Context& /*ctx*/) const {
  Owned<CheckAssertions> checks(NewArena());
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
  if (source.fd() < 0) {
    return failure::Fail("invalid argument");
  }
  // The input bytes live only until decoding ends; the source closes with
  // `source` on every way out.
  memory::Buffer input;
  if (auto read = fileio::ReadAll(source, input); !read) {
    return std::unexpected(std::move(read.error()));
  }
  source.Close();
  if (auto decoded = protojson::Decode(input.view(), *checks); !decoded) {
    return std::unexpected(std::move(decoded.error()));
  }
  return checks;
}

failure::Result<Owned<DecisionAssertions>> ConvertCmd::Transform(const procctx::Context& /*ctx*/,
                                                                 Owned<CheckAssertions> checks) const {
  const IdentityTypeValue identity_type = ResolveIdentityType(IdentityType);
  Owned<DecisionAssertions> decisions(NewArena());
  auto* out = decisions->mutable_assertions();
  out->Reserve(checks->assertions_size());
  for (const auto& assertion : checks->assertions()) {
    // An assertion without a check reads as a check whose texts are empty.
    const auto& check = assertion.check();
    auto* decision = out->Add();
    auto* request = decision->mutable_check_decision();

    auto* policy = request->mutable_policy_context();
    policy->set_path(PolicyPath);
    policy->add_decisions(PolicyRule);

    auto* identity = request->mutable_identity_context();
    identity->set_identity(check.subject_id());
    identity->set_type(identity_type);

    resource::Context resource{check.object_type(), check.object_id(), check.relation()};
    resource.FillStruct(*request->mutable_resource_context());

    request->mutable_policy_instance()->set_name(PolicyName);

    decision->set_expected(assertion.expected());
  }
  return decisions;
}

failure::Status ConvertCmd::Persist(const procctx::Context& /*ctx*/, const DecisionAssertions& decisions) const {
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
  // Only a first size: the writer grows the buffer as it needs.
  (void)text.TryReserve(static_cast<std::size_t>(decisions.assertions_size()) * kBytesPerDecision + 64);
  jsonwrite::Writer writer(text, " ");
  if (auto encoded = protojson::Encode(decisions, writer, WithoutInstanceLabel()); !encoded) {
    return encoded;
  }
  return fileio::WriteAll(destination, text.view());
}

}  // namespace cmd
