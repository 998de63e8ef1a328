// The page's schema notes (web/notes.js, on the checker the page's folder
// holds) on documents that each show one rule: what is a warning, what a
// hint, what is left to the program, and where each points.
//
//   node tests/web/notes_test.mjs WEB-FOLDER
import assert from "node:assert/strict";
import path from "node:path";
import { pathToFileURL } from "node:url";

const { notesOf } = await import(pathToFileURL(path.join(path.resolve(process.argv[2]), "notes.js")).href);
const said = (document) => notesOf(typeof document === "string" ? document : JSON.stringify(document))
  .map(({ severity, path, key, message }) => `${severity} ${path.map((part) => `/${part}`).join("")} ${key}: ${message}`);
const full = { objectType: "doc", objectId: "d", relation: "r", subjectType: "user", subjectId: "u" };

const cases = [
  ["a complete document", { assertions: [{ check: full, expected: true }] }, []],
  ["snake case is as good", { assertions: [{ check: { object_type: "doc", object_id: "d", relation: "r",
    subject_type: "user", subject_id: "u" }, expected: false }] }, []],
  ["a misspelled key, with the field meant", { assertions: [{ check: { ...full, subjectID: "u", subjectId: undefined },
    expected: true }] },
  ["warning /assertions/0/check subjectID: ignored: not a field of CheckRequest; did you mean `subjectId`?",
    "info /assertions/0/check null: a check without `subjectId` (or `subject_id`)"]],
  ["a key like no field", { assertions: [], comment: "x" },
    ["warning  comment: ignored: not a field of CheckAssertions"]],
  ["both spellings of one field", { assertions: [{ check: { ...full, object_type: "doc" }, expected: true }] },
    ["warning /assertions/0/check object_type: `objectType` and `object_type` are one field: give it once, in one spelling"]],
  ["null as a member left out", { assertions: [{ check: { ...full, relation: null } }] },
    ["info /assertions/0 null: an assertion without `expected`: it expects false",
      "info /assertions/0/check relation: `relation` is null, which leaves it out"]],
  ["an empty field", { assertions: [{ check: { ...full, objectId: "" }, expected: true }] },
    ["info /assertions/0/check objectId: `objectId` is empty"]],
  ["a value of the wrong kind is the program's to say", { assertions: [{ check: full, expected: "yes" }] }, []],
  ["a null assertion is the program's to say", { assertions: [null] }, []],
  ["no JSON is the program's to say", '{"assertions": [', []],
];
for (const [name, document, want] of cases) {
  assert.deepEqual(said(document), want, name);
}
// A big document gets every note, each of its own assertion.
const many = said({ assertions: Array.from({ length: 3000 }, (_, i) => ({ check: { ...full, objectID: `x${i}` }, expected: true })) });
assert.equal(many.length, 3000);
assert.equal(many[2999], "warning /assertions/2999/check objectID: ignored: not a field of CheckRequest; did you mean `objectId`?");
console.log(`${cases.length + 1} documents noted as their schemas say`);
