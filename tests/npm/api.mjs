// The package's API against the native program: the same document, the
// same failure texts and statuses, in this process, with and without
// options, from text and from bytes, imported and required; a misuse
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
  const run = spawnSync(native, ["--stdin", ...flags], { input });
  const lines = run.stderr.toString().split("\n").filter((line) => line !== "");
  return { status: run.status, output: run.stdout.toString(), error: lines.at(-1) ?? "" };
}

const cases = [
  { name: "the example", document: text, options: {}, flags: [] },
  {
    name: "every option, from bytes",
    document: Buffer.from(text),
    options: { policyName: "n", policyPath: "p.check", policyRule: "r", identityType: "jwt" },
    flags: ["--policy-name=n", "--policy-path=p.check", "--policy-rule=r", "--identity-type=jwt"],
  },
  { name: "a document that fails", document: '{"assertions":[null]}', options: {}, flags: [] },
  { name: "an option value the flag refuses", document: text, options: { identityType: "nobody" }, flags: ["--identity-type=nobody"] },
  { name: "not UTF-8", document: new Uint8Array([0x7b, 0xff, 0x7d]), options: {}, flags: [] },
];
for (const c of cases) {
  const want = expected(c.document, c.flags);
  assert.deepEqual(convertSync(c.document, c.options), want, `${c.name}, convertSync`);
  assert.deepEqual(await convert(c.document, c.options), want, `${c.name}, convert`);
  assert.deepEqual(required.convertSync(c.document, c.options), want, `${c.name}, require's convertSync`);
}
assert.throws(() => convertSync(42), TypeError);
assert.throws(() => convertSync(text, { policy: "x" }), TypeError);
assert.throws(() => convertSync(text, { toString: "x" }), TypeError);
assert.equal(typeof required.convert, "function");
console.log(`${cases.length} cases alike in every call, from import and require, and misuses throw`);
