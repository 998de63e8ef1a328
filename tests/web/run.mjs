// Runs ruleshift's WebAssembly module as a command, through the page's own
// loader and the npm package's node host: what the end-to-end and unit
// tests start in place of a native program.
//
//   node tests/web/run.mjs ruleshift.wasm [ARG...]
import fs from "node:fs";

import host from "../../packaging/npm/ruleshift/lib/node_host.js";
import { run } from "../../web/wasi.js";

const [wasmPath, ...args] = process.argv.slice(2);
process.exitCode = host.runModule(run, new WebAssembly.Module(fs.readFileSync(wasmPath)), args);
