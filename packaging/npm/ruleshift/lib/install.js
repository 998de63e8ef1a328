// After npm installs the package: where this machine's native package holds
// its program, the command becomes that program (a hard link to it, or a
// copy), so that running `ruleshift` starts no node. On Windows npm starts
// every command through node anyway, and nothing changes; where this step
// does not run (--ignore-scripts) or fails, the node command stays and
// runs the same program.
import fs from "node:fs";
import path from "node:path";
import { fileURLToPath } from "node:url";

import { nativeProgram } from "./command.js";

const program = process.platform === "win32" ? null : nativeProgram();
if (program !== null) {
  const command = path.join(path.dirname(fileURLToPath(import.meta.url)), "..", "bin", "ruleshift.js");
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
  } catch {
    fs.rmSync(next, { force: true });
  }
}
