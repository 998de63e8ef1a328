#!/usr/bin/python3
"""The generated JSON Schemas against real documents, with Debian's validator:
the bundled example and every golden output validate; the strict input
schema rejects misspelled keys, and every error names its key and path, also
when several mistakes sit at one depth; the complete schema asks for every
part of a check.

    check.py SCHEMA_DIR EXAMPLES_DIR TESTDATA_DIR
"""
import json
import pathlib
import sys

import jsonschema

schemas, examples, testdata = (pathlib.Path(p) for p in sys.argv[1:4])


def load(path):
    return json.loads(path.read_text(encoding="utf-8"))


def validator(name):
    schema = load(schemas / name)
    jsonschema.Draft202012Validator.check_schema(schema)
    return jsonschema.Draft202012Validator(schema)


permissive = validator("ruleshift-checks.schema.json")
strict = validator("ruleshift-checks.strict.schema.json")
complete = validator("ruleshift-checks.complete.schema.json")
decisions = validator("ruleshift-decisions.schema.json")
failures = []
passed = 0


def expect(name, ok, detail=""):
    global passed
    if ok:
        passed += 1
    else:
        failures.append(f"{name}: {detail}")


example = load(examples / "assertions.json")
for v, which in ((permissive, "permissive"), (strict, "strict"), (complete, "complete")):
    errors = [e.message for e in v.iter_errors(example)]
    expect(f"example against the {which} input schema", not errors, errors)
for golden in sorted(testdata.glob("*.golden.json")):
    errors = [e.message for e in decisions.iter_errors(load(golden))]
    expect(f"{golden.name} against the output schema", not errors, errors)

misspelled = {
    "expect": {"assertions": [{"check": {"objectType": "doc"}, "expect": True}]},
    "objectID": {"assertions": [{"check": {"objectID": "d1"}, "expected": True}]},
    "assertion": {"assertion": []},
}
for key, document in misspelled.items():
    errors = [e.message for e in strict.iter_errors(document)]
    expect(f"strict schema rejects {key!r}", any(repr(key) in m for m in errors), errors)
    errors = [e.message for e in permissive.iter_errors(document)]
    expect(f"permissive schema accepts {key!r} as the tool does", not errors, errors)

both = {"assertions": [{"check": {"objectType": "a", "object_type": "b"}}]}
expect("a field under both keys is rejected", not strict.is_valid(both))
expect("null counts as left out", strict.is_valid({"assertions": [{"check": None, "expected": None}]}))
expect("a string is no truth value", not strict.is_valid({"assertions": [{"expected": "true"}]}))



def errors_of(v, document):
    """Every error as "PATH: MESSAGE", sorted."""
    return sorted(f"{e.json_path}: {e.message}" for e in v.iter_errors(document))


def check(c):
    return {"objectType": "doc", "objectId": "d1", "relation": "read", "subjectType": "user", "subjectId": "u1", **c}


# Documents with one and with several mistakes, and each error the strict
# schema reports: the key is named at its path, never the whole document.
strict_errors = [
    ("one misspelling in a check",
     {"assertions": [{"check": check({"objectID": "d1"}), "expected": True}]},
     ["$.assertions[0].check: Additional properties are not allowed ('objectID' was unexpected)"]),
    ("three misspellings at one depth",
     {"assertions": [{"check": {"objectTyp": "doc", "objectID": "d1", "relaton": "read"}, "expected": True}]},
     ["$.assertions[0].check: Additional properties are not allowed ('objectID', 'objectTyp', 'relaton' were unexpected)"]),
    ("misspellings in two assertions",
     {"assertions": [{"check": check({}), "expect": True}, {"chek": check({}), "expected": False}]},
     ["$.assertions[0]: Additional properties are not allowed ('expect' was unexpected)",
      "$.assertions[1]: Additional properties are not allowed ('chek' was unexpected)"]),
    ("a wrong kind beside a misspelling",
     {"assertions": [{"check": check({"subjectID": "u1"}), "expected": "true"}]},
     ["$.assertions[0].check: Additional properties are not allowed ('subjectID' was unexpected)",
      "$.assertions[0].expected: 'true' is not of type 'boolean', 'null'"]),
    ("a number for a text, a text for a check",
     {"assertions": [{"check": check({"relation": 7})}, {"check": "doc"}]},
     ["$.assertions[0].check.relation: 7 is not of type 'string', 'null'",
      "$.assertions[1].check: 'doc' is not of type 'object', 'null'"]),
    ("one field under both keys",
     {"assertions": [{"check": check({"object_type": "doc"})}]},
     ["$.assertions[0].check.object_type: False schema does not allow 'doc'"]),
    ("a misspelled top-level key",
     {"assertion": [], "assertions": None},
     ["$: Additional properties are not allowed ('assertion' was unexpected)"]),
    ("a list that is not one, an entry that is null",
     {"assertions": [None]},
     ["$.assertions[0]: None is not of type 'object'"]),
]
for name, document, want in strict_errors:
    got = errors_of(strict, document)
    expect(f"strict: {name}", got == sorted(want), got)
    paths = {e.json_path for e in complete.iter_errors(document)}
    expect(f"complete reports the same places: {name}", {w.split(":")[0] for w in want} <= paths, paths)

# What each schema accepts (True) and rejects (False).
verdicts = [
    # document, permissive, strict, complete
    ({"$schema": "./ruleshift-checks.strict.schema.json", "assertions": [{"check": check({}), "expected": True}]},
     True, True, True),
    ({"$schema": 5}, True, False, False),
    ({}, True, True, True),
    ({"assertions": None}, True, True, True),
    (None, False, False, False),
    ([], False, False, False),
    ({"assertions": [{}]}, True, True, False),
    ({"assertions": [{"check": None, "expected": None}]}, True, True, False),
    ({"assertions": [{"check": check({}), "expected": False}]}, True, True, True),
    ({"assertions": [{"check": {"object_type": "d", "object_id": "1", "relation": "r", "subject_type": "u",
                                "subject_id": "1", "trace": None}, "expected": False}]}, True, True, True),
    ({"assertions": [{"check": check({"relation": ""}), "expected": True}]}, True, True, False),
    ({"assertions": [{"check": check({"relation": None}), "expected": True}]}, True, True, False),
    ({"assertions": [{"check": check({"trace": True}), "expected": True}]}, True, True, True),
    ({"assertions": [{"check": check({"trace": "yes"}), "expected": True}]}, False, False, False),
    ({"assertions": [{"check": check({"unknown": {"deep": [1]}}), "expected": True}]}, True, False, False),
    ({"assertions": [{"check": check({}), "expected": True, "trace": True}]}, True, False, False),
    ({"assertions": "all"}, False, False, False),
]
for i, (document, *want) in enumerate(verdicts):
    for v, which, ok in zip((permissive, strict, complete), ("permissive", "strict", "complete"), want):
        expect(f"verdict {i} of the {which} schema", v.is_valid(document) == ok, errors_of(v, document))

# The complete schema names what a check lacks, in the first spelling.
complete_errors = [
    ("no relation",
     {"assertions": [{"check": {k: v for k, v in check({}).items() if k != "relation"}, "expected": True}]},
     ["$.assertions[0].check: 'relation' is a required property"]),
    ("no subject id in either spelling, no expected",
     {"assertions": [{"check": {k: v for k, v in check({}).items() if k != "subjectId"}}]},
     ["$.assertions[0]: 'expected' is a required property",
      "$.assertions[0].check: 'subjectId' is a required property"]),
    ("the other spelling will do",
     {"assertions": [{"check": {**{k: v for k, v in check({}).items() if k != "objectId"}, "object_id": "d1"},
                      "expected": True}]},
     []),
    ("an empty object type, a null expected",
     {"assertions": [{"check": check({"objectType": ""}), "expected": None}]},
     ["$.assertions[0].check.objectType: '' is too short",
      "$.assertions[0].expected: None is not of type 'boolean'"]),
    ("no check",
     {"assertions": [{"expected": True}]},
     ["$.assertions[0]: 'check' is a required property"]),
]
for name, document, want in complete_errors:
    got = errors_of(complete, document)
    expect(f"complete: {name}", got == sorted(want), got)

for failure in failures:
    print("FAILED", failure)
print(f"{passed} passed, {len(failures)} failed")
sys.exit(1 if failures else 0)
