// Runs the command-line program in the background, so that the page stays
// responsive. Each message names its kind in `type`. In:
//   { type: "file", file }          a big opened file: read now, kept for
//                                   the runs
//   { type: "run", id, input, args, shown }
//                                   a run on `input`'s bytes, or on the
//                                   kept file's when `input` is null
//   { type: "whole", id }           the whole output of run `id`, as a Blob
// Out:
//   { type: "lock", lock }          at once: the name of a lock this worker
//                                   holds for as long as it lives (the page
//                                   learns from it that the worker ended,
//                                   which nothing else tells when a browser
//                                   ends a worker)
//   { type: "version", version }    once the module is ready: its version
//                                   line
//   { type: "broken", failure }     the module could not be compiled or
//                                   readied: no run can work
//   { type: "result", id, status, head, size, errors, milliseconds }
//                                   after a run (`head`: the first bytes of
//                                   standard output, up to `shown`), or
//   { type: "result", id, failure } when the run's file or module could not
//                                   be read, or the host failed
//   { type: "whole", id, whole }    the whole output
//
// What a run writes stays here until the page asks for it: a big output is
// copied once, into pieces the next run writes over, and a Blob of it is
// made only for Copy and Download. The program's memory is kept for the next
// run too (see `run` in wasi.js), up to `KEPT_MEMORY` bytes, and cleared as
// soon as a run has ended.
//
// The first touch of fresh memory is most of a big run's time, so once an
// opened file has been read, its first run's memory and output pieces are
// made ready while the user picks the options.
import { clearMemory, newMemory, run } from "./wasi.js";

const KEPT_MEMORY = 1 << 30;

const compiled = WebAssembly.compileStreaming(fetch(new URL("ruleshift.wasm", import.meta.url)));
const LIFE = `ruleshift-worker-${Date.now()}-${Math.random()}`;
navigator.locks?.request(LIFE, () => {
  self.postMessage({ type: "lock", lock: LIFE });
  return new Promise(() => {});
});
let file = Promise.resolve(new Uint8Array(0));
let memory = null;
let lastId = null;

// The output of the last run, in pieces filled in order: a piece is added
// when those there are full, so nothing written is ever copied to make room
// (growing one buffer copied 2.5 GB of a 1 GB document's output into fresh
// memory, some 10 s here). The pieces stay for the next run to write over,
// up to `KEPT_OUTPUT` bytes of them, or what an opened file was readied for.
const KEPT_OUTPUT = 1 << 30;
const PIECE = 1 << 20;
const pieces = [];
let capacity = 0;
let outputSize = 0;
let readied = 0;

// What a run on `size` bytes of the benchmarks' documents uses: the input,
// about twice as much output, and the rows.
const MEMORY_PER_INPUT_BYTE = 4;
const OUTPUT_PER_INPUT_BYTE = 2.5;

function ready(size) {
  memory ??= newMemory();
  const want = MEMORY_PER_INPUT_BYTE * size;
  const had = memory.buffer.byteLength;
  if (want <= KEPT_MEMORY && had < want) {
    try {
      memory.grow(Math.ceil((want - had) / 65536));
      // Touches the new pages (zero already); a run clears the ones a run used.
      new Uint8Array(memory.buffer, had).fill(0);
    } catch {
      // The run grows it as it goes.
    }
  }
  readied = Math.ceil(OUTPUT_PER_INPUT_BYTE * size);
  if (capacity < readied) {
    try {
      pieces.push(new Uint8Array(readied - capacity).fill(0));
      capacity = readied;
    } catch {
      // The run adds pieces as it writes.
    }
  }
}

// Starts a run's output: the last run's pieces beyond what is kept go.
function restart(kept) {
  while (pieces.length > 1 && capacity - pieces.at(-1).length >= kept) {
    capacity -= pieces.pop().length;
  }
  outputSize = 0;
}

// Appends to the output, adding a piece when those there cannot take it:
// at least half what is written so far, so that there are few. When the
// browser has no room for it, the program's write fails, as a full
// memory's would, with nothing of it kept.
function keep(bytes) {
  if (capacity - outputSize < bytes.length) {
    try {
      const piece = new Uint8Array(Math.max(PIECE, bytes.length - (capacity - outputSize), Math.floor(outputSize / 2)));
      pieces.push(piece);
      capacity += piece.length;
    } catch {
      return "NOMEM";
    }
  }
  let at = outputSize;
  let from = 0;
  for (const piece of pieces) {
    if (from === bytes.length) {
      break;
    }
    if (at >= piece.length) {
      at -= piece.length;
      continue;
    }
    const n = Math.min(piece.length - at, bytes.length - from);
    piece.set(bytes.subarray(from, from + n), at);
    from += n;
    at = 0;
  }
  outputSize += bytes.length;
  return undefined;
}

// The output's first `size` bytes, as views of its pieces.
function outputParts(size) {
  const parts = [];
  for (const piece of pieces) {
    if (size === 0) {
      break;
    }
    const n = Math.min(piece.length, size);
    parts.push(piece.subarray(0, n));
    size -= n;
  }
  return parts;
}

async function runConversion({ id, input, args, shown }) {
  let module;
  let bytes;
  try {
    module = await compiled;
    bytes = input ?? (await file);
  } catch (error) {
    self.postMessage({ type: "result", id, failure: `the ${module ? "file" : "module"} could not be read: ${error.message}` });
    return;
  }
  const started = performance.now();
  memory ??= newMemory();
  restart(Math.max(KEPT_OUTPUT, input === null ? readied : 0));
  lastId = id;
  const err = [];
  let status;
  try {
    status = run(module, {
      args,
      memory,
      stdin: source(bytes),
      stdout: { write: keep },
      stderr: { write: (b) => void err.push(b.slice()) },
    });
  } catch (error) {
    // The host itself failed (the browser had no memory for the module's).
    memory = null;
    self.postMessage({ type: "result", id, failure: `the conversion could not finish: ${error.message}` });
    return;
  }
  if (memory.buffer.byteLength > KEPT_MEMORY) {
    memory = null;
  }
  // A run that wrote no error, the usual one, need not wait for a Blob's
  // text, which takes a turn of the event loop.
  const errors = err.length === 0 ? "" : await new Blob(err).text();
  const head = new Uint8Array(Math.min(outputSize, shown));
  let at = 0;
  for (const part of outputParts(head.length)) {
    head.set(part, at);
    at += part.length;
  }
  self.postMessage({ type: "result", id, status, head, size: outputSize, errors, milliseconds: performance.now() - started }, [
    head.buffer,
  ]);
  // Cleared while the page shows the result, rather than when the next run
  // starts.
  if (memory !== null) {
    clearMemory(memory);
  }
}

// Standard input from `bytes`, as a shell's `< file` gives it.
function source(bytes) {
  let offset = 0;
  return {
    size: bytes.length,
    read(into) {
      const chunk = bytes.subarray(offset, offset + into.length);
      into.set(chunk);
      offset += chunk.length;
      return chunk.length;
    },
  };
}

const ignore = { write: () => undefined };
// One assertion, for the run that readies the module (see below).
const WARM_UP = new TextEncoder().encode(
  '{"assertions":[{"check":{"object_type":"document","object_id":"d","relation":"can_read",' +
    '"subject_type":"user","subject_id":"u"},"expected":true}]}',
);

// Readies the module for the user's first run, which would otherwise be the
// one that meets its code not yet run, many times a later run's time: a
// conversion of one assertion, its output dropped. Then the version line,
// as `ruleshift --version` prints it. Each on a memory of its own: the kept
// one would have to be cleared for the user's run, which touches every page
// it has (some 50 ms), where a fresh one touches only what that run needs.
compiled.then(
  (module) => {
    let line = "";
    let status;
    const decoder = new TextDecoder();
    try {
      run(module, { args: ["--stdin"], stdin: source(WARM_UP), stdout: ignore, stderr: ignore });
      status = run(module, {
        args: ["--version"],
        stdin: source(new Uint8Array(0)),
        stdout: { write: (b) => void (line += decoder.decode(b, { stream: true })) },
        stderr: ignore,
      });
    } catch (error) {
      self.postMessage({ type: "broken", failure: `The converter could not start: ${error.message}` });
      return;
    }
    if (status === 0) {
      self.postMessage({ type: "version", version: (line + decoder.decode()).trim() });
    }
  },
  (error) => self.postMessage({ type: "broken", failure: `The converter could not be loaded: ${error.message}` }),
);

self.onmessage = ({ data }) => {
  switch (data.type) {
    case "file":
      file = data.file.arrayBuffer().then((buffer) => {
        ready(buffer.byteLength);
        return new Uint8Array(buffer);
      });
      file.catch(() => {});
      break;
    case "whole": {
      const whole = data.id === lastId ? new Blob(outputParts(outputSize), { type: "application/json" }) : null;
      self.postMessage({ type: "whole", id: data.id, whole });
      break;
    }
    case "run":
      void runConversion(data);
      break;
    default:
      break;
  }
};
