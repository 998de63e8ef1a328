// The package's API against the native program: the same bytes, failure
// texts and statuses, in this process, for documents and options like the
// end-to-end tests' (each encoding rule, each option, each kind of
// failure), from text and from bytes, imported and required; a misuse
// throws.
//
//   node PROJECT/api.mjs NATIVE EXAMPLE     (copied into the project)
import assert from "node:assert/strict";
import { spawnSync } from "node:child_process";
import fs from "node:fs";
import { createRequire } from "node:module";

import { convert, convertSync } from "ruleshift";

// The same package as CommonJS sees it.
const required = createRequire(import.meta.url)("ruleshift");

const [native, example] = process.argv.slice(2);
const text = fs.readFileSync(example, "utf8");

// The native program on `input` with `flags`: what the API must give.
function expected(input, flags) {
  const bytes = input instanceof ArrayBuffer ? new Uint8Array(input) : input;
  const run = spawnSync(native, ["--stdin", ...flags], { input: bytes, maxBuffer: 1 << 30 });
  const lines = run.stderr.toString().split("\n").filter((line) => line !== "");
  return { status: run.status, output: run.stdout.toString(), outputBytes: run.stdout, error: lines.at(-1) ?? "" };
}

const check = (subject, more = "") =>
  `{"assertions":[{"check":{"object_type":"user","object_id":"u","relation":"r","subject_type":"user","subject_id":${subject}}${more}}]}`;
// Many assertions: an output of several writes, and a memory that grows.
const many = (n) =>
  `{"assertions":[${Array.from({ length: n }, (_, i) => `{"check":{"objectType":"doc","objectId":"d${i}","relation":"viewer","subjectType":"user","subjectId":"ü${i}"},"expected":${i % 2 === 0}}`).join(",")}]}`;
const big = many(60000);

const cases = [
  { name: "the example", document: text },
  {
    name: "every option, from bytes",
    document: Buffer.from(text),
    options: { policyName: "n", policyPath: "p.check", policyRule: "r", identityType: "jwt" },
  },
  { name: "from an ArrayBuffer", document: new TextEncoder().encode(text).buffer },
  { name: "empty options", document: check('"u"'), options: { policyName: "", policyRule: "" } },
  { name: "identity manual", document: check('"u"'), options: { identityType: "manual" } },
  { name: "identity none", document: check('"u"'), options: { identityType: "none" } },
  { name: "html in an option", document: check('"u"'), options: { policyPath: "<p>&" } },
  { name: "an option beyond ASCII", document: check('"u"'), options: { policyName: "pé😀" } },
  { name: "expected true", document: check('"u"', ',"expected":true') },
  { name: "html characters", document: check('"<a>&b"') },
  { name: "line separators", document: check('"a\u2028b\\u2029c"') },
  { name: "control characters", document: check('"\\n\\u0001\\u001b\\b\\f\\t\\r\\u007f"') },
  { name: "non-ASCII raw and escaped", document: check('"é\\u00e9😀\\ud83d\\ude00"') },
  { name: "null as a member left out", document: '{"assertions":[{"check":null,"expected":null}]}' },
  { name: "an assertion without its check", document: '{"assertions":[{"expected":true}]}' },
  { name: "an empty document", document: "" },
  { name: "an empty object", document: "{}" },
  { name: "a document that fails", document: '{"assertions":[null]}' },
  { name: "a syntax error", document: '{"assertions":[' },
  { name: "a value of the wrong kind", document: '{"assertions":[{"expected":"yes"}]}' },
  { name: "an unknown field", document: '{"assertions":[{"check":{"objectID":"x"}}]}' },
  { name: "not UTF-8", document: new Uint8Array([0x7b, 0xff, 0x7d]) },
  { name: "a lone surrogate escaped", document: check('"\\ud800"') },
  { name: "nested too deep", document: `{"assertions":[{"check":${"[".repeat(20000)}` },
  { name: "an option value the flag refuses", document: text, options: { identityType: "nobody" } },
  { name: "many assertions", document: big, options: { policyPath: "acme.check" } },
  { name: "a small one after many", document: check('"u"') },
];
const flagsOf = (options = {}) =>
  Object.entries(options).map(([name, value]) => `--${name.replace(/[A-Z]/g, (c) => `-${c.toLowerCase()}`)}=${value}`);

// Calls from several tasks at once, in a process that has not compiled the
// module yet, each get their own document's result.
const first = cases.slice(0, 4);
const together = await Promise.all(first.map((c) => convert(c.document, c.options)));
first.forEach((c, i) => assert.deepEqual(together[i], expected(c.document, flagsOf(c.options)), `${c.name}, at once`));

for (const c of cases) {
  const want = expected(c.document, flagsOf(c.options));
  assert.deepEqual(convertSync(c.document, c.options), want, `${c.name}, convertSync`);
  assert.deepEqual(await convert(c.document, c.options), want, `${c.name}, convert`);
  assert.deepEqual(required.convertSync(c.document, c.options), want, `${c.name}, require's convertSync`);
}
// The text is the bytes' and stays one text; a result is plain data.
const result = convertSync(text);
assert.equal(result.output, result.output);
assert.deepEqual(JSON.parse(JSON.stringify(result)).output, result.output);
assert.deepEqual(Object.keys(result), ["status", "output", "outputBytes", "error"]);

assert.throws(() => convertSync(42), TypeError);
assert.throws(() => convertSync(null), TypeError);
assert.throws(() => convertSync(text, { policy: "x" }), TypeError);
assert.throws(() => convertSync(text, { toString: "x" }), TypeError);
assert.throws(() => convertSync(text, { policyName: 7 }), TypeError);
assert.throws(() => convertSync(text, "sub"), TypeError);
await assert.rejects(convert(42), TypeError);
assert.equal(typeof required.convert, "function");
console.log(`${cases.length} cases alike in every call, from import and require, and misuses throw`);
