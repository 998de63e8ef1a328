#!/usr/bin/env node
// The ruleshift command on its WebAssembly module, whatever is installed.
import "../lib/signals.js";
import { runWasm } from "../lib/command.js";

runWasm(process.argv.slice(2));
