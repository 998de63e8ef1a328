// Runs the command-line program in the background, so that the page stays
// responsive: one message in (the input's bytes and the arguments), one out
// (the exit status, standard output's bytes, standard error's text).
import { run } from "./wasi.js";

const compiled = WebAssembly.compileStreaming(fetch(new URL("ruleshift.wasm", import.meta.url)));

self.onmessage = async ({ data: { id, input, args } }) => {
  let module;
  try {
    module = await compiled;
  } catch (error) {
    self.postMessage({ id, failure: `the module did not load: ${error.message}` });
    return;
  }
  const started = performance.now();
  let offset = 0;
  const out = [];
  const err = [];
  const status = run(module, {
    args,
    stdin: {
      read(n) {
        const chunk = input.subarray(offset, offset + n);
        offset += chunk.length;
        return chunk;
      },
    },
    stdout: { write: (bytes) => void out.push(bytes.slice()) },
    stderr: { write: (bytes) => void err.push(bytes.slice()) },
  });
  const output = new Blob(out, { type: "application/json" });
  const errors = await new Blob(err).text();
  self.postMessage({ id, status, output, errors, milliseconds: performance.now() - started });
};
