#!/usr/bin/env node
// The ruleshift command: the native program of this platform when its
// package is installed, otherwise the WebAssembly module in this process.
// RULESHIFT_WASM=1 chooses the module whatever is installed.
import { spawn } from "node:child_process";
import fs from "node:fs";
import { createRequire } from "node:module";
import path from "node:path";
import { fileURLToPath } from "node:url";

import { runModule } from "../lib/node_host.js";
import { run } from "../lib/wasi.js";

const args = process.argv.slice(2);
const here = path.dirname(fileURLToPath(import.meta.url));

// The native program's path, from the platform's own package, or null.
function nativeProgram() {
  if (process.env.RULESHIFT_WASM === "1") {
    return null;
  }
  const name = `@ruleshift/${process.platform}-${process.arch}`;
  const file = process.platform === "win32" ? "bin/ruleshift.exe" : "bin/ruleshift";
  try {
    return createRequire(import.meta.url).resolve(`${name}/${file}`);
  } catch {
    return null;
  }
}

const program = nativeProgram();
if (program === null) {
  const module = new WebAssembly.Module(fs.readFileSync(path.join(here, "..", "ruleshift.wasm")));
  process.exitCode = runModule(run, module, args);
} else {
  // The program's own streams are this process's; its status, or the signal
  // that ended it, is this process's too. A signal meant for the command
  // reaches the program, which decides what it does (from a terminal it
  // reaches both).
  const child = spawn(program, args, { stdio: "inherit", windowsHide: true });
  const pass = (signal) => () => child.kill(signal);
  const handlers = { SIGINT: pass("SIGINT"), SIGTERM: pass("SIGTERM") };
  for (const [signal, handler] of Object.entries(handlers)) {
    process.on(signal, handler);
  }
  child.on("error", (error) => {
    process.stderr.write(`ruleshift: cannot start ${program}: ${error.message}\n`);
    process.exitCode = 1;
  });
  child.on("exit", (code, signal) => {
    for (const [name, handler] of Object.entries(handlers)) {
      process.off(name, handler);
    }
    if (signal !== null) {
      process.kill(process.pid, signal);
      return;
    }
    process.exitCode = code;
  });
}
