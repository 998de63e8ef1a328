// A small WASI (preview 1) host for ruleshift's WebAssembly module: the page,
// its worker and the tests under node all run the module through it.
//
//   const status = run(module, { args, env, stdin, stdout, stderr, files, memory });
//
// `module` is a compiled WebAssembly.Module; `args` the command line after the
// program's name; `stdin.read(into)` places up to `into.length` bytes in
// `into` (a view of the program's memory, valid during the call only) and
// yields how many (0 at the end), and `stdin.size`, when given, makes
// standard input a regular file of that many bytes (as a shell's `< file`
// does), which the program then reads in one piece; `stdout.write(bytes)`
// and `stderr.write(bytes)` take bytes (a view that is valid during the call
// only) and yield a WASI errno name on failure ("PIPE"), nothing otherwise;
// `files`, when given, is a file system rooted at "/" (see below), and
// without it every path is "not found". The run is synchronous and yields
// the exit status.
//
// The program takes its linear memory from the host (env.memory). `memory`,
// when given, is one from `newMemory`, perhaps used by an earlier run: it is
// cleared and used again, so its pages, which the system has already handed
// to this process, are not touched for the first time again; that first
// touch is most of a big run's cost in a browser. Without it every run gets a
// fresh one. `clearMemory(memory)` clears it ahead of the run.
//
// A file system has stat(path) → { type: "file" | "directory" | "other",
// size } and open(path, { write, create, truncate, exclusive, directory }) → a handle
// with read(n), write(bytes), size() and close(); each may instead yield an
// errno name ("NOENT", "ISDIR", ...). Paths are absolute, without the
// leading "/".

const ERRNO = {
  SUCCESS: 0, TOOBIG: 1, ACCES: 2, AGAIN: 6, BADF: 8, EXIST: 20, FBIG: 22, INTR: 27, INVAL: 28, IO: 29,
  ISDIR: 31, LOOP: 32, MFILE: 33, NAMETOOLONG: 37, NOENT: 44, NOMEM: 48, NOSPC: 51, NOSYS: 52,
  NOTDIR: 54, NOTEMPTY: 55, NXIO: 60, PERM: 63, PIPE: 64, ROFS: 69, SPIPE: 70, TXTBSY: 74, NOTCAPABLE: 76,
};
const FILETYPE = { unknown: 0, character: 2, directory: 3, file: 4, other: 0 };
const OFLAGS = { CREAT: 1, DIRECTORY: 2, EXCL: 4, TRUNC: 8 };
const RIGHT_FD_WRITE = 1n << 6n;
const ALL_RIGHTS = 0x1fffffffn;
const PREOPEN = 3;

// The module's exit, carried out of its stack.
class Exit {
  constructor(code) {
    this.code = code;
  }
}

function errno(name) {
  return ERRNO[name] ?? ERRNO.IO;
}

// The program's linear memory: as the module is linked (--initial-memory and
// --max-memory in CMakeLists.txt), in pages of 64 KiB.
const INITIAL_PAGES = 256;
const MAXIMUM_PAGES = 65536;
// Memories that a run has used, so hold what it left.
const used = new WeakSet();

export function newMemory() {
  return new WebAssembly.Memory({ initial: INITIAL_PAGES, maximum: MAXIMUM_PAGES });
}

// Clears a memory that a run has used, so that the next run on it need not:
// a host with a moment to spare before that run can spend it here. The first
// clearing touches every page the memory has, which a small run's own pages
// are a small part of.
export function clearMemory(memory) {
  if (used.has(memory)) {
    new Uint8Array(memory.buffer).fill(0);
    used.delete(memory);
  }
}

export function run(module, { args = [], env = {}, stdin, stdout, stderr, files = null, memory: given = null }) {
  const encoder = new TextEncoder();
  const decoder = new TextDecoder();
  const argv = ["ruleshift", ...args].map((a) => encoder.encode(`${a}\0`));
  const environ = Object.entries(env).map(([k, v]) => encoder.encode(`${k}=${v}\0`));
  const stdinSize = stdin?.size;
  let memory = null;
  const view = () => new DataView(memory.buffer);
  const bytes = (ptr, len) => new Uint8Array(memory.buffer, ptr, len);
  const text = (ptr, len) => decoder.decode(bytes(ptr, len).slice());

  const putList = (list, ptrs, buf) => {
    const v = view();
    let at = buf;
    list.forEach((item, i) => {
      v.setUint32(ptrs + 4 * i, at, true);
      bytes(at, item.length).set(item);
      at += item.length;
    });
    return ERRNO.SUCCESS;
  };
  const putSizes = (list, countPtr, sizePtr) => {
    view().setUint32(countPtr, list.length, true);
    view().setUint32(sizePtr, list.reduce((n, item) => n + item.length, 0), true);
    return ERRNO.SUCCESS;
  };
  const iovecs = (iovs, count) => {
    const v = view();
    const list = [];
    for (let i = 0; i < count; i++) {
      list.push(bytes(v.getUint32(iovs + 8 * i, true), v.getUint32(iovs + 8 * i + 4, true)));
    }
    return list;
  };
  const putFilestat = (ptr, type, size) => {
    bytes(ptr, 64).fill(0);
    const v = view();
    v.setUint8(ptr + 16, FILETYPE[type] ?? 0);
    v.setBigUint64(ptr + 24, 1n, true);
    v.setBigUint64(ptr + 32, BigInt(size), true);
  };

  // The descriptor table. A descriptor has its file type and size(), and the
  // calls it allows: read(into), write(bytes), seek() and close() for a
  // stream or file; for a preopened directory, its `prestat` name and
  // statAt(path) and openAt(path, flags) for the paths under it. Each call
  // may yield an errno name. The standard three, the root at PREOPEN when
  // there is a file system, then the files the program opens.
  const notSeekable = () => "SPIPE";
  const fds = [
    {
      type: stdinSize === undefined ? "character" : "file",
      size: () => stdinSize ?? 0,
      read: stdin && ((into) => stdin.read(into)),
      seek: notSeekable,
    },
    { type: "character", size: () => 0, write: stdout && ((b) => stdout.write(b)), seek: notSeekable },
    { type: "character", size: () => 0, write: stderr && ((b) => stderr.write(b)), seek: notSeekable },
  ];
  if (files !== null) {
    fds[PREOPEN] = {
      type: "directory",
      size: () => 0,
      prestat: "/",
      statAt: (path) => files.stat(path),
      openAt: (path, flags) => files.open(path, flags),
    };
  }

  const imports = {
    args_sizes_get: (countPtr, sizePtr) => putSizes(argv, countPtr, sizePtr),
    args_get: (ptrs, buf) => putList(argv, ptrs, buf),
    environ_sizes_get: (countPtr, sizePtr) => putSizes(environ, countPtr, sizePtr),
    environ_get: (ptrs, buf) => putList(environ, ptrs, buf),
    clock_time_get: (_id, _precision, ptr) => {
      view().setBigUint64(ptr, BigInt(Date.now()) * 1000000n, true);
      return ERRNO.SUCCESS;
    },
    random_get: (ptr, len) => {
      crypto.getRandomValues(bytes(ptr, len));
      return ERRNO.SUCCESS;
    },
    proc_exit: (code) => {
      throw new Exit(code);
    },
    fd_prestat_get: (fd, ptr) => {
      const name = fds[fd]?.prestat;
      if (name === undefined) {
        return ERRNO.BADF;
      }
      view().setUint8(ptr, 0);
      view().setUint32(ptr + 4, encoder.encode(name).length, true);
      return ERRNO.SUCCESS;
    },
    fd_prestat_dir_name: (fd, ptr, len) => {
      const name = fds[fd]?.prestat;
      if (name === undefined) {
        return ERRNO.BADF;
      }
      bytes(ptr, len).set(encoder.encode(name).subarray(0, len));
      return ERRNO.SUCCESS;
    },
    fd_fdstat_get: (fd, ptr) => {
      const entry = fds[fd];
      if (!entry) {
        return ERRNO.BADF;
      }
      bytes(ptr, 24).fill(0);
      view().setUint8(ptr, FILETYPE[entry.type]);
      view().setBigUint64(ptr + 8, ALL_RIGHTS, true);
      view().setBigUint64(ptr + 16, ALL_RIGHTS, true);
      return ERRNO.SUCCESS;
    },
    fd_filestat_get: (fd, ptr) => {
      const entry = fds[fd];
      if (!entry) {
        return ERRNO.BADF;
      }
      putFilestat(ptr, entry.type, entry.size());
      return ERRNO.SUCCESS;
    },
    fd_seek: (fd) => {
      const entry = fds[fd];
      return entry?.seek ? errno(entry.seek()) : ERRNO.BADF;
    },
    fd_close: (fd) => {
      const entry = fds[fd];
      if (!entry?.close) {
        return ERRNO.BADF;
      }
      delete fds[fd];
      const failed = entry.close();
      return failed ? errno(failed) : ERRNO.SUCCESS;
    },
    fd_read: (fd, iovs, count, nreadPtr) => {
      const source = fds[fd];
      if (!source?.read) {
        return ERRNO.BADF;
      }
      let total = 0;
      // Straight into the program's memory: a big file is not copied, and
      // its pages are touched once.
      for (const target of iovecs(iovs, count)) {
        const got = source.read(target);
        if (typeof got === "string") {
          return errno(got);
        }
        total += got;
        if (got < target.length) {
          break;
        }
      }
      view().setUint32(nreadPtr, total, true);
      return ERRNO.SUCCESS;
    },
    fd_write: (fd, iovs, count, nwrittenPtr) => {
      const sink = fds[fd];
      if (!sink?.write) {
        return ERRNO.BADF;
      }
      let total = 0;
      for (const source of iovecs(iovs, count)) {
        const failed = sink.write(source);
        if (failed) {
          return errno(failed);
        }
        total += source.length;
      }
      view().setUint32(nwrittenPtr, total, true);
      return ERRNO.SUCCESS;
    },
    path_filestat_get: (fd, _flags, pathPtr, pathLen, ptr) => {
      const directory = fds[fd];
      if (!directory?.statAt) {
        return ERRNO.BADF;
      }
      const stat = directory.statAt(text(pathPtr, pathLen));
      if (typeof stat === "string") {
        return errno(stat);
      }
      putFilestat(ptr, stat.type, stat.size);
      return ERRNO.SUCCESS;
    },
    path_open: (fd, _dirflags, pathPtr, pathLen, oflags, rightsBase, _inheriting, _fdflags, fdPtr) => {
      const directory = fds[fd];
      if (!directory?.openAt) {
        return ERRNO.BADF;
      }
      const handle = directory.openAt(text(pathPtr, pathLen), {
        write: (BigInt(rightsBase) & RIGHT_FD_WRITE) !== 0n,
        create: (oflags & OFLAGS.CREAT) !== 0,
        truncate: (oflags & OFLAGS.TRUNC) !== 0,
        exclusive: (oflags & OFLAGS.EXCL) !== 0,
        directory: (oflags & OFLAGS.DIRECTORY) !== 0,
      });
      if (typeof handle === "string") {
        return errno(handle);
      }
      // The lowest free descriptor past the root, as a system gives.
      let opened = PREOPEN + 1;
      while (fds[opened]) {
        opened += 1;
      }
      fds[opened] = {
        type: handle.type ?? "file",
        size: () => handle.size(),
        read: (into) => handle.read(into),
        write: (b) => handle.write(b),
        seek: notSeekable,
        close: () => handle.close(),
      };
      view().setUint32(fdPtr, opened, true);
      return ERRNO.SUCCESS;
    },
  };
  // Whatever else the module imports exists and is not supported.
  const provided = {};
  let importsMemory = false;
  for (const { module: from, name, kind } of WebAssembly.Module.imports(module)) {
    if (from === "wasi_snapshot_preview1") {
      provided[name] = imports[name] ?? (() => ERRNO.NOSYS);
    } else if (from === "env" && name === "memory" && kind === "memory") {
      importsMemory = true;
    }
  }
  if (importsMemory) {
    memory = given ?? newMemory();
    // The program expects memory it has not written to be zero, as a fresh
    // one is.
    clearMemory(memory);
    used.add(memory);
  }
  const instance = new WebAssembly.Instance(module, { wasi_snapshot_preview1: provided, env: { memory } });
  memory ??= instance.exports.memory;
  try {
    instance.exports._start();
    return 0;
  } catch (e) {
    if (e instanceof Exit) {
      return e.code;
    }
    throw e;
  }
}
