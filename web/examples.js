// The page's examples, each showing one rule of the check document; the
// first is the bundled example.json, fetched, the others are here.
const check = (fields) => JSON.stringify({ assertions: fields }, null, 2);

export default [
  { name: "example.json", title: "The example", file: "example.json" },
  {
    name: "both-spellings.json",
    title: "Both spellings of a key",
    text: check([
      {
        check: { object_type: "doc", objectId: "readme", relation: "viewer", subjectType: "user", subject_id: "alice" },
        expected: true,
      },
    ]),
  },
  {
    name: "null-members.json",
    title: "null as a member left out",
    text: check([
      {
        check: { objectType: "doc", objectId: null, relation: "viewer", subjectType: "user", subjectId: "alice" },
        expected: null,
      },
    ]),
  },
  {
    name: "no-expected.json",
    title: "An assertion without expected",
    text: check([{ check: { objectType: "doc", objectId: "readme", relation: "viewer", subjectType: "user", subjectId: "bob" } }]),
  },
  {
    name: "misspelled-key.json",
    title: "A misspelled key",
    text: check([
      {
        check: { objectType: "doc", objectID: "readme", relation: "viewer", subjectType: "user", subjectId: "alice" },
        expected: true,
      },
    ]),
  },
  {
    name: "wrong-kind.json",
    title: "A value of the wrong kind",
    text: check([
      {
        check: { objectType: "doc", objectId: "readme", relation: "viewer", subjectType: "user", subjectId: "alice" },
        expected: "yes",
      },
    ]),
  },
];
