// After npm installs the package: where this machine's native package holds
// its program, and the program runs here (its --version), the command
// becomes that program (a hard link to it, or a copy), so that running
// `ruleshift` starts no node. On Windows npm starts every command through
// node anyway, and nothing changes. Where this step does not run
// (--ignore-scripts) the node command stays and runs the same program;
// where the step keeps it, it says why in one line.
"use strict";
const { spawnSync } = require("node:child_process");
const fs = require("node:fs");
const path = require("node:path");

const { nativeProgram } = require("./command.js");

const program = process.platform === "win32" ? null : nativeProgram();
if (program === null) {
  if (process.platform !== "win32") {
    console.error(`ruleshift: no native program for ${process.platform}-${process.arch}: the command runs the WebAssembly module`);
  }
} else {
  const checked = spawnSync(program, ["--version"], { encoding: "utf8" });
  if (checked.status !== 0) {
    const why = checked.error?.message ?? `status ${checked.status}: ${(checked.stderr ?? "").trim()}`;
    console.error(`ruleshift: kept the node command: the native program does not run here (${why})`);
  } else {
    const command = path.join(__dirname, "..", "bin", "ruleshift.js");
    const next = `${command}.next`;
    try {
      fs.rmSync(next, { force: true });
      try {
        fs.linkSync(program, next);
      } catch {
        fs.copyFileSync(program, next);
        fs.chmodSync(next, 0o755);
      }
      fs.renameSync(next, command);
    } catch (error) {
      fs.rmSync(next, { force: true });
      console.error(`ruleshift: kept the node command: ${error.message}`);
    }
  }
}
