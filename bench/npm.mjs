// The npm package's targets, measured from a project that installed it
// (not a test: the figures depend on the machine):
//   - the first convert of a process, compile included, on the example (at
//     most 100 ms), from the import to the result;
//   - convertSync of 100,000 assertions after the first call, its bytes
//     and with its text read, against the native program on one core (at
//     most 1.5x), writing to a file and to /dev/null;
//   - the module's command on 1,000,000 assertions against the native
//     program on one core (at most 1.5x);
//   - the module's command's --version against node's own empty start (at
//     most 1.3x), paired run by run.
// Medians throughout; the native program runs pinned to one processor.
//
//   ./build.sh bench-npm   (node bench/npm.mjs PROJECT NATIVE EXAMPLE)
import { execFileSync, spawnSync } from "node:child_process";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";

import { writeChecks } from "./documents.mjs";

const [project, built, example] = process.argv.slice(2).map((p) => path.resolve(p));
const median = (values) => values.sort((a, b) => a - b)[Math.floor(values.length / 2)];
const ms = (value) => `${value.toFixed(1)} ms`;
const work = fs.mkdtempSync(path.join(os.tmpdir(), "ruleshift-npm-bench-"));
// The native program runs from a copy, as an installation writes it (see
// compare.sh: the linker's own file starts slower).
const native = path.join(work, "ruleshift");
fs.copyFileSync(built, native);
fs.chmodSync(native, 0o755);
const core = String(os.availableParallelism() - 1);

const k100 = writeChecks(path.join(work, "100k.json"), { count: 100000 });
const m1 = writeChecks(path.join(work, "1m.json"), { count: 1000000 });

// Seconds of one run of `command` with `args`, its input and output files.
function wall(command, args, input, output) {
  const start = process.hrtime.bigint();
  const run = spawnSync("sh", ["-c", 'i=$1 o=$2; shift 2; "$@" <"$i" >"$o"', "sh", input, output, command, ...args], { stdio: "inherit" });
  if (run.status !== 0) {
    throw new Error(`${command} failed`);
  }
  return Number(process.hrtime.bigint() - start) / 1e6;
}
const pinned = (input, output) => wall("taskset", ["-c", core, native, "--stdin"], input, output);

// In a fresh node of the project, as a program that uses the API would.
const script = `
const t0 = performance.now();
const { convert, convertSync } = await import("ruleshift");
const fs = await import("node:fs");
const first = await convert(fs.readFileSync(${JSON.stringify(example)}));
const firstMs = performance.now() - t0;
const big = fs.readFileSync(${JSON.stringify(k100)});
const bytes = [], text = [];
for (let i = 0; i < 9; i++) {
  let t = performance.now();
  if (convertSync(big).status !== 0) throw new Error("failed");
  bytes.push(performance.now() - t);
  t = performance.now();
  convertSync(big).output.length;
  text.push(performance.now() - t);
}
const median = (v) => v.sort((a, b) => a - b)[v.length >> 1];
console.log(JSON.stringify({ first: firstMs, bytes: median(bytes), text: median(text), status: first.status }));
`;
const inProcess = [];
for (let i = 0; i < 5; i++) {
  const out = execFileSync("node", ["--input-type=module", "-e", script], { cwd: project, encoding: "utf8" });
  inProcess.push(JSON.parse(out));
}
const toFile = median(Array.from({ length: 9 }, () => pinned(k100, path.join(work, "out.json"))));
const toNull = median(Array.from({ length: 9 }, () => pinned(k100, "/dev/null")));
const first = median(inProcess.map((r) => r.first));
const bytes = median(inProcess.map((r) => r.bytes));
const text = median(inProcess.map((r) => r.text));
console.log(`the first convert of a process, the example: ${ms(first)} (at most 100 ms)`);
console.log(`convertSync, 100,000 assertions: ${ms(bytes)}, with its text read ${ms(text)}; the native program on one core ${ms(toFile)} to a file, ${ms(toNull)} to /dev/null`);
console.log(`  against the native program to a file: ${(bytes / toFile).toFixed(2)}x (at most 1.5x), with its text ${(text / toFile).toFixed(2)}x; to /dev/null ${(bytes / toNull).toFixed(2)}x`);

const wasm = path.join(project, "node_modules", "ruleshift", "bin", "ruleshift-wasm.js");
const routes = [];
for (let i = 0; i < 5; i++) {
  routes.push(wall("node", [wasm, "--stdin"], m1, path.join(work, "out.json")) / pinned(m1, path.join(work, "out.json")));
}
console.log(`the module's command, 1,000,000 assertions, against the native program on one core: ${median(routes).toFixed(2)}x (at most 1.5x)`);

const starts = [];
for (let i = 0; i < 31; i++) {
  starts.push(wall("node", [wasm, "--version"], "/dev/null", "/dev/null") / wall("node", ["-e", ""], "/dev/null", "/dev/null"));
}
console.log(`the module's command's --version against node -e "": ${median(starts).toFixed(2)}x (at most 1.3x)`);
fs.rmSync(work, { recursive: true, force: true });
