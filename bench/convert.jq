# The same conversion as ruleshift with its default options, as a jq program.
# Run with: jq -S --indent 1 -f bench/convert.jq checks.json
{
  assertions: [
    (.assertions // [])[] | (.check // {}) as $c | {
      check_decision: {
        identity_context: {identity: ($c.subjectId // $c.subject_id // ""), type: "IDENTITY_TYPE_SUB"},
        policy_context: {decisions: ["allowed"], path: "rebac.check"},
        policy_instance: {name: "policy-rebac"},
        resource_context: {
          object_id: ($c.objectId // $c.object_id // ""),
          object_type: ($c.objectType // $c.object_type // ""),
          relation: ($c.relation // "")
        }
      },
      expected: (.expected // false)
    }
  ]
}
