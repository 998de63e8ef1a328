// The two ways the ruleshift command runs: the native program of this
// platform, when its package is installed, and the WebAssembly module in
// this process everywhere else.
import { spawn } from "node:child_process";
import fs from "node:fs";
import { createRequire } from "node:module";
import path from "node:path";
import { fileURLToPath } from "node:url";

import { runModule } from "./node_host.js";
import { run } from "./wasi.js";

const here = path.dirname(fileURLToPath(import.meta.url));

// The native program of this platform, from its own package, or null.
export function nativeProgram() {
  const name = `@ruleshift/${process.platform}-${process.arch}`;
  const file = process.platform === "win32" ? "bin/ruleshift.exe" : "bin/ruleshift";
  try {
    return createRequire(import.meta.url).resolve(`${name}/${file}`);
  } catch {
    return null;
  }
}

// Runs the module on `args`; the exit status becomes this process's.
export function runWasm(args) {
  const module = new WebAssembly.Module(fs.readFileSync(path.join(here, "..", "ruleshift.wasm")));
  process.exitCode = runModule(run, module, args);
}

// Runs `program` on `args` with this process's streams. Its status, or the
// signal that ended it, is this process's too. An interrupt or termination
// does not end this process while the program runs: from a terminal it
// reaches the program as well, whose own handling decides, and sent to
// this process alone it leaves the run to finish, as the program would.
export function runNative(program, args) {
  const child = spawn(program, args, { stdio: "inherit", windowsHide: true });
  const ignore = () => {};
  process.on("SIGINT", ignore);
  process.on("SIGTERM", ignore);
  child.on("error", (error) => {
    process.stderr.write(`ruleshift: cannot start ${program}: ${error.message}\n`);
    process.exitCode = 1;
  });
  child.on("exit", (code, signal) => {
    process.off("SIGINT", ignore);
    process.off("SIGTERM", ignore);
    if (signal !== null) {
      process.kill(process.pid, signal);
      return;
    }
    process.exitCode = code;
  });
}
