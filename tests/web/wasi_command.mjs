// Runs the generic WASI command module under node's own WASI host, as
// wasmtime or wasmer would run it: the command line, the working directory
// as its only preopened folder, and the process's standard streams.
//
//   node tests/web/wasi_command.mjs ruleshift-command.wasm [ARG...]
import fs from "node:fs";
import { WASI } from "node:wasi";

const [wasmPath, ...args] = process.argv.slice(2);
const wasi = new WASI({
  version: "preview1",
  args: ["ruleshift", ...args],
  env: { PWD: "/" },
  preopens: { "/": process.cwd() },
  returnOnExit: true,
});
const module = new WebAssembly.Module(fs.readFileSync(wasmPath));
const instance = new WebAssembly.Instance(module, wasi.getImportObject());
process.exitCode = wasi.start(instance);
