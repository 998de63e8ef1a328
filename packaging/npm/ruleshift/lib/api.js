// ruleshift inside this process (for CommonJS and ES modules alike, which
// lib/api.mjs re-exports): the WebAssembly module runs the program on a
// document given as text or bytes and hands back what the program would
// have printed, its exit status included. A failure of the conversion is a
// value (status 1 and the program's one line); only a misuse of the API
// throws.
//
// Calls run one at a time, each to its end on the calling thread: the
// module's run is synchronous, so two calls never share its memory.
"use strict";
const fs = require("node:fs");
const path = require("node:path");

const { newMemory, run } = require("./wasi.js");

const file = path.join(__dirname, "..", "ruleshift.wasm");
// The module, compiled once for the process; `compiling` is convert's
// compilation while it runs, which every call made meanwhile waits for.
let compiled = null;
let compiling = null;

// The program's memory, kept for the next call: its pages are already this
// process's, and a fresh memory's first touch is a third of a big
// conversion's time. A call that leaves it bigger than this lets it go, so
// that one huge document does not hold its memory for the process's life.
const KEPT_BYTES = 256 * 1024 * 1024;
let memory = null;

// The command line's flag of each option.
const flags = {
  policyName: "--policy-name",
  policyPath: "--policy-path",
  policyRule: "--policy-rule",
  identityType: "--identity-type",
};

function argsOf(options) {
  if (options === null || typeof options !== "object") {
    throw new TypeError("ruleshift: options must be an object");
  }
  const args = ["--stdin"];
  for (const [name, value] of Object.entries(options)) {
    if (value === undefined) {
      continue;
    }
    if (!Object.hasOwn(flags, name)) {
      throw new TypeError(`ruleshift: no option ${name} (${Object.keys(flags).join(", ")})`);
    }
    if (typeof value !== "string") {
      throw new TypeError(`ruleshift: the option ${name} must be a string`);
    }
    args.push(`${flags[name]}=${value}`);
  }
  return args;
}

function bytesOf(document) {
  if (typeof document === "string") {
    return new TextEncoder().encode(document);
  }
  if (document instanceof Uint8Array) {
    return document;
  }
  if (document instanceof ArrayBuffer) {
    return new Uint8Array(document);
  }
  throw new TypeError("ruleshift: the document must be a string or bytes (a Uint8Array, Buffer or ArrayBuffer)");
}

// What the program writes on one stream, gathered in one buffer that grows
// by doubling. Its first size is a guess from the input, of which only the
// part written is ever touched.
function sink(capacity) {
  let bytes = Buffer.allocUnsafeSlow(capacity);
  let length = 0;
  return {
    write(chunk) {
      if (length + chunk.length > bytes.length) {
        let grown;
        try {
          grown = Buffer.allocUnsafeSlow(Math.max(2 * bytes.length, length + chunk.length));
        } catch {
          return "NOMEM";
        }
        grown.set(bytes.subarray(0, length));
        bytes = grown;
      }
      bytes.set(chunk, length);
      length += chunk.length;
      return undefined;
    },
    bytes: () => bytes.subarray(0, length),
  };
}

const decoder = new TextDecoder();

// The result: `output` is decoded from `outputBytes` when first read, and
// once. A caller that writes the document somewhere takes the bytes and
// never pays for the text: node's decoding of a big document is slower
// than its conversion.
function resultOf(status, outputBytes, errorBytes) {
  // The failure's line is the last the program wrote: a command line it
  // cannot take comes after its usage line.
  const lines = decoder.decode(errorBytes).split("\n").filter((line) => line !== "");
  let output = null;
  const result = { status };
  Object.defineProperty(result, "output", {
    enumerable: true,
    get: () => (output ??= decoder.decode(outputBytes)),
  });
  result.outputBytes = outputBytes;
  result.error = lines.at(-1) ?? "";
  return result;
}

function runOn(module, input, args) {
  const out = sink(Math.min(2 * input.length, KEPT_BYTES) + 65536);
  const err = sink(4096);
  let read = 0;
  const given = memory ?? newMemory();
  memory = null;
  const status = run(module, {
    args,
    memory: given,
    stdin: {
      size: input.length,
      read(into) {
        const n = Math.min(into.length, input.length - read);
        into.set(input.subarray(read, read + n));
        read += n;
        return n;
      },
    },
    stdout: out,
    stderr: err,
  });
  // Kept only after a run that ended: one that threw left it as it was.
  if (given.buffer.byteLength <= KEPT_BYTES) {
    memory = given;
  }
  return resultOf(status, out.bytes(), err.bytes());
}

// Converts `document` (text, as its UTF-8, or bytes) with `options`
// (policyName, policyPath, policyRule, identityType): { status, output,
// outputBytes, error }, the program's exit status, its document as text and
// as bytes, and its failure's line.
function convertSync(document, options = {}) {
  const input = bytesOf(document);
  const args = argsOf(options);
  compiled ??= new WebAssembly.Module(fs.readFileSync(file));
  return runOn(compiled, input, args);
}

// The same, compiling the module off the main thread the first time.
async function convert(document, options = {}) {
  const input = bytesOf(document);
  const args = argsOf(options);
  if (compiled === null) {
    compiling ??= fs.promises
      .readFile(file)
      .then((bytes) => WebAssembly.compile(bytes))
      .finally(() => {
        compiling = null;
      });
    compiled ??= await compiling;
  }
  return runOn(compiled, input, args);
}

module.exports = { convert, convertSync };
