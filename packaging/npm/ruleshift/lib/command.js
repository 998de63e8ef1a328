// The two ways the ruleshift command runs: the native program of this
// platform, when its package is installed, and the WebAssembly module in
// this process everywhere else.
import { spawn } from "node:child_process";
import fs from "node:fs";
import { createRequire } from "node:module";
import os from "node:os";
import path from "node:path";
import { fileURLToPath } from "node:url";

import { runModule } from "./node_host.js";
import { releaseSignals } from "./signals.js";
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

// Signals that node does not end on, whatever this process asks: it
// ignores SIGPIPE and SIGXFSZ, and SIGUSR1 starts its inspector.
const survived = new Set(["SIGPIPE", "SIGXFSZ", "SIGUSR1"]);

// Runs `program` on `args` with this process's streams. Its status is this
// process's too; when a signal ended it, this process ends on the same
// signal, or, where node would not, with the status a shell gives a
// program that a signal ended: 128 and the signal's number. An interrupt
// or termination does not end this process while the program runs (see
// signals.js): from a terminal it reaches the program as well, whose own
// handling decides, and sent to this process alone it leaves the run to
// finish, as the program would.
export function runNative(program, args) {
  const child = spawn(program, args, { stdio: "inherit", windowsHide: true });
  child.on("error", (error) => {
    process.stderr.write(`ruleshift: cannot start ${program}: ${error.message}\n`);
    process.exitCode = 1;
  });
  child.on("exit", (code, signal) => {
    if (signal === null) {
      process.exitCode = code;
      return;
    }
    process.exitCode = 128 + (os.constants.signals[signal] ?? 0);
    if (!survived.has(signal)) {
      releaseSignals();
      process.kill(process.pid, signal);
    }
  });
}
