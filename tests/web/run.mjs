// Runs ruleshift's WebAssembly module as a command, through the page's own
// loader, with this process's standard streams, working directory and file
// system: what the end-to-end and unit tests start in place of a native
// program.
//
//   node tests/web/run.mjs ruleshift.wasm [ARG...]
import fs from "node:fs";

import { run } from "../../web/wasi.js";

const [wasmPath, ...args] = process.argv.slice(2);
const module = new WebAssembly.Module(fs.readFileSync(wasmPath));

// Node's error codes are POSIX names; the loader takes WASI's, which are
// the same without the "E".
const errnoOf = (error) => (typeof error.code === "string" ? error.code.replace(/^E/, "") : "IO");
const typeOf = (stat) => (stat.isFile() ? "file" : stat.isDirectory() ? "directory" : "other");

function reader(fd) {
  return (n) => {
    const buffer = Buffer.allocUnsafe(n);
    for (;;) {
      try {
        return buffer.subarray(0, fs.readSync(fd, buffer, 0, n, null));
      } catch (error) {
        if (error.code !== "EAGAIN") {
          return errnoOf(error);
        }
        // A non-blocking descriptor that has nothing yet: wait for it.
        Atomics.wait(new Int32Array(new SharedArrayBuffer(4)), 0, 0, 5);
      }
    }
  };
}

function writer(fd) {
  return (bytes) => {
    try {
      for (let done = 0; done < bytes.length; ) {
        done += fs.writeSync(fd, bytes, done);
      }
      return undefined;
    } catch (error) {
      return errnoOf(error);
    }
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

process.exitCode = run(module, {
  args,
  env: { PWD: process.cwd() },
  stdin: { read: reader(0) },
  stdout: { write: writer(1) },
  stderr: { write: writer(2) },
  files,
});
