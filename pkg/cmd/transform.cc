// transform: the values every decision shares, resolved once.
#include <cctype>

#include "cmd/convert.h"
#include "doctypes/doctypes.h"
#include "guard.h"
#include "tolmar/authorizer/v2/api/identity_context.pb.h"

namespace cmd {
namespace {

using IdentityTypeValue = tolmar::authorizer::v2::api::IdentityType;

// The identity type for an option value: "IDENTITY_TYPE_" and the value in
// upper case, looked up among the declared names; 0 when not declared.
// The document types' table of the enumeration is asked, which spares a run
// the building of the schema file.
IdentityTypeValue ResolveIdentityType(const std::string& option) {
  std::string name = "IDENTITY_TYPE_";
  for (char c : option) {
    name.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(c))));
  }
  const auto declared = doctypes::EnumNumber("tolmar.authorizer.v2.api.IdentityType", name);
  if (!declared) {
    return tolmar::authorizer::v2::api::IDENTITY_TYPE_UNKNOWN;
  }
  return static_cast<IdentityTypeValue>(*declared);
}

}  // namespace

failure::Result<DecisionRows> ConvertCmd::transform(const procctx::Context& /*ctx*/, Checks checks) const {
  return Guarded([&]() -> failure::Result<DecisionRows> {
    DecisionRows decisions;
    decisions.checks = std::move(checks);
    decisions.shared = {ResolveIdentityType(IdentityType), PolicyName, PolicyPath, PolicyRule};
    return decisions;
  });
}

}  // namespace cmd
