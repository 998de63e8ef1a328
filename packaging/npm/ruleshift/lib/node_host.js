// Runs ruleshift's WebAssembly module as a command inside this node
// process: its command line, working directory and file system, and this
// process's standard streams. An interrupt or termination signal while it
// runs does not end the process: the program finishes as the native one
// does, and the status is its own.
"use strict";
const fs = require("node:fs");

// Node's error codes are POSIX names; the loader takes WASI's, which are
// the same without the "E".
const errnoOf = (error) => (typeof error.code === "string" ? error.code.replace(/^E/, "") : "IO");
const typeOf = (stat) => (stat.isFile() ? "file" : stat.isDirectory() ? "directory" : "other");

// A non-blocking descriptor that has nothing yet, or a call a signal
// interrupted: wait a moment and try again.
function retry(error) {
  if (error.code !== "EAGAIN" && error.code !== "EINTR") {
    return false;
  }
  Atomics.wait(new Int32Array(new SharedArrayBuffer(4)), 0, 0, 5);
  return true;
}

function reader(fd) {
  return (into) => {
    for (;;) {
      try {
        return fs.readSync(fd, into, 0, into.length, null);
      } catch (error) {
        if (!retry(error)) {
          return errnoOf(error);
        }
      }
    }
  };
}

function writer(fd) {
  return (bytes) => {
    for (let done = 0; done < bytes.length; ) {
      try {
        done += fs.writeSync(fd, bytes, done);
      } catch (error) {
        if (!retry(error)) {
          return errnoOf(error);
        }
      }
    }
    return undefined;
  };
}

const { O_RDONLY, O_WRONLY, O_CREAT, O_TRUNC, O_EXCL, O_DIRECTORY } = fs.constants;
const files = {
  stat(path) {
    try {
      const stat = fs.statSync(`/${path}`);
      return { type: typeOf(stat), size: stat.size };
    } catch (error) {
      return errnoOf(error);
    }
  },
  open(path, { write, create, truncate, exclusive, directory }) {
    let flags = write ? O_WRONLY : O_RDONLY;
    flags |= (create ? O_CREAT : 0) | (truncate ? O_TRUNC : 0) | (exclusive ? O_EXCL : 0) | (directory ? O_DIRECTORY : 0);
    let fd;
    try {
      fd = fs.openSync(`/${path}`, flags, 0o666);
    } catch (error) {
      return errnoOf(error);
    }
    return {
      type: typeOf(fs.fstatSync(fd)),
      read: reader(fd),
      write: writer(fd),
      size: () => fs.fstatSync(fd).size,
      close() {
        try {
          fs.closeSync(fd);
          return undefined;
        } catch (error) {
          return errnoOf(error);
        }
      },
    };
  },
};

// The size of `fd` when it is a regular file (as a shell's `< file` makes
// standard input), which the program then reads in one piece, as the native
// one does: not in growing steps, whose copies touch a third more memory.
function fileSize(fd) {
  try {
    const stat = fs.fstatSync(fd);
    return stat.isFile() ? stat.size : undefined;
  } catch {
    return undefined;
  }
}

// Runs `module` (a compiled WebAssembly.Module) with `args` through the
// loader's `run` and yields its exit status.
function runModule(run, module, args) {
  // Listening is what keeps node from ending on the signal; the program
  // has no signal of its own to see, and ends as it would have anyway.
  const ignore = () => {};
  process.on("SIGINT", ignore);
  process.on("SIGTERM", ignore);
  try {
    return run(module, {
      args,
      env: { PWD: process.cwd() },
      stdin: { size: fileSize(0), read: reader(0) },
      stdout: { write: writer(1) },
      stderr: { write: writer(2) },
      files,
    });
  } finally {
    process.off("SIGINT", ignore);
    process.off("SIGTERM", ignore);
  }
}

module.exports = { runModule };
