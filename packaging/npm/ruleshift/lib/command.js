// The two ways the ruleshift command runs: the native program of this
// platform, when its package is installed, and the WebAssembly module in
// this process everywhere else. Each requires what it needs when it runs:
// node's start is most of a short run through the module, and a module
// node need not load is time saved there.
"use strict";

// The native program of this platform, from its own package, or null.
function nativeProgram() {
  const name = `@ruleshift/${process.platform}-${process.arch}`;
  const file = process.platform === "win32" ? "bin/ruleshift.exe" : "bin/ruleshift";
  try {
    return require.resolve(`${name}/${file}`);
  } catch {
    return null;
  }
}

// Runs the module on `args`; the exit status becomes this process's.
function runWasm(args) {
  const fs = require("node:fs");
  const path = require("node:path");
  const { runModule } = require("./node_host.js");
  const { run } = require("./wasi.js");
  const module = new WebAssembly.Module(fs.readFileSync(path.join(__dirname, "..", "ruleshift.wasm")));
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
function runNative(program, args) {
  const { spawn } = require("node:child_process");
  const os = require("node:os");
  const { releaseSignals } = require("./signals.js");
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

module.exports = { nativeProgram, runNative, runWasm };
