#!/usr/bin/env node
// The ruleshift command: the native program of this platform when its
// package is installed, otherwise the WebAssembly module in this process.
// RULESHIFT_WASM=1 chooses the module whatever is installed. Where the
// install step could put the native program in this file's place, this
// file is that program and none of this runs.
"use strict";
require("../lib/signals.js");
const { nativeProgram, runNative, runWasm } = require("../lib/command.js");

const args = process.argv.slice(2);
const program = process.env.RULESHIFT_WASM === "1" ? null : nativeProgram();
if (program === null) {
  runWasm(args);
} else {
  runNative(program, args);
}
