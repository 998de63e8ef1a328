// ruleshift inside this process (for CommonJS and ES modules alike, which
// lib/api.js re-exports): the WebAssembly module runs the program on
// a document given as text or bytes and hands back what the program would
// have printed, its exit status included. A failure of the conversion is a
// value (status 1 and the program's one line); only a misuse of the API
// throws.
"use strict";
const fs = require("node:fs");
const path = require("node:path");

// The page's loader, as the package's build writes it for CommonJS.
const { run } = require("./wasi.cjs");

const file = path.join(__dirname, "..", "ruleshift.wasm");
// The module, compiled once for the process.
let compiled = null;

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
  throw new TypeError("ruleshift: the document must be a string or bytes (a Uint8Array or Buffer)");
}

function runOn(module, input, args) {
  let read = 0;
  const out = [];
  const err = [];
  const status = run(module, {
    args,
    stdin: {
      size: input.length,
      read(into) {
        const n = Math.min(into.length, input.length - read);
        into.set(input.subarray(read, read + n));
        read += n;
        return n;
      },
    },
    stdout: { write: (bytes) => void out.push(bytes.slice()) },
    stderr: { write: (bytes) => void err.push(bytes.slice()) },
  });
  // The failure's line is the last the program wrote: a command line it
  // cannot take comes after its usage line.
  const decoder = new TextDecoder();
  const lines = decoder.decode(Buffer.concat(err)).split("\n").filter((line) => line !== "");
  return { status, output: decoder.decode(Buffer.concat(out)), error: lines.at(-1) ?? "" };
}

// Converts `document` (text, as its UTF-8, or bytes) with `options`
// (policyName, policyPath, policyRule, identityType): { status, output,
// error }, the program's exit status, its document and its failure's line.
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
  compiled ??= await WebAssembly.compile(await fs.promises.readFile(file));
  return runOn(compiled, input, args);
}

module.exports = { convert, convertSync };
