#!/usr/bin/env node
// The ruleshift command on its WebAssembly module, whatever is installed.
"use strict";
require("../lib/signals.js");
const { runWasm } = require("../lib/command.js");

runWasm(process.argv.slice(2));
