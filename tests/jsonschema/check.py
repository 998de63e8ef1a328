#!/usr/bin/python3
"""The generated JSON Schemas against real documents, with Debian's validator:
the bundled example and every golden output validate; the strict input
schema rejects misspelled keys and names them.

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
for v, which in ((permissive, "permissive"), (strict, "strict")):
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

for failure in failures:
    print("FAILED", failure)
print(f"{passed} passed, {len(failures)} failed")
sys.exit(1 if failures else 0)
