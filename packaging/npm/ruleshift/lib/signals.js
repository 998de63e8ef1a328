// An interrupt or termination does not end the command, from the moment
// its first module runs to its last: the program, native or the module,
// finishes its run and its status is the command's (node's own start,
// before any module runs, is the one moment when either still ends node).
// Required first, so that it listens before the module is compiled or the
// program spawned.
"use strict";
const ignore = () => {};
process.on("SIGINT", ignore);
process.on("SIGTERM", ignore);

// Hands the two signals back to node, which then ends on them.
function releaseSignals() {
  process.off("SIGINT", ignore);
  process.off("SIGTERM", ignore);
}

module.exports = { releaseSignals };
