// The page: gathers the document and the options, runs the program in the
// worker (`ruleshift --stdin` with the options), and shows what it printed.
const $ = (id) => document.getElementById(id);
const input = $("input");
const form = $("form");
const convert = $("convert");
const busy = $("busy");
const statusLine = $("status");
const errors = $("errors");
const output = $("output");
const outputNote = $("output-note");
const copy = $("copy");
const download = $("download");
const marker = $("marker");

// What the page shows of a big output (the rest is in the download), and of
// a big file: such a file is converted from its bytes, without a round trip
// through the text box, which a document of megabytes would make slow.
const SHOWN_BYTES = 256 << 10;
const BIG_FILE_BYTES = 1 << 20;
let file = null;

const worker = new Worker(new URL("worker.js", import.meta.url), { type: "module" });
let runs = 0;
let result = null;
// The last result, for those who script the page (its tests among them).
window.ruleshift = { result: null };

function argsFromForm() {
  const args = ["--stdin"];
  for (const name of ["policy-name", "policy-path", "policy-rule", "identity-type"]) {
    args.push(`--${name}=${form.elements[name].value}`);
  }
  return args;
}

// The line and column a decoder error names, as "(line L:C)".
function markPosition(message) {
  marker.hidden = true;
  const found = /\(line (\d+):(\d+)\)/.exec(message);
  if (!found || file !== null) {
    return;
  }
  const [line, column] = [Number(found[1]), Number(found[2])];
  const lines = input.value.split("\n");
  if (line < 1 || line > lines.length) {
    return;
  }
  // Columns count bytes; the text area counts UTF-16 units.
  const encoder = new TextEncoder();
  const text = lines[line - 1];
  let unit = 0;
  for (let bytes = 0; unit < text.length && bytes < column - 1; unit++) {
    bytes += encoder.encode(text[unit]).length;
  }
  const start = lines.slice(0, line - 1).reduce((n, l) => n + l.length + 1, 0) + unit;
  input.focus();
  input.setSelectionRange(start, Math.min(start + 1, input.value.length));
  marker.textContent = `Line ${line}, column ${column}: ${text.slice(Math.max(0, unit - 30), unit)}⟦${text.slice(unit, unit + 1) || " "}⟧${text.slice(unit + 1, unit + 31)}`;
  marker.hidden = false;
  $("goto").hidden = false;
}

// The whole output of run `id`, which the worker keeps until the next run.
const wholeOutputs = new Map();
function wholeOutput(id) {
  return new Promise((resolve) => {
    wholeOutputs.set(id, resolve);
    worker.postMessage({ id, whole: true });
  });
}

async function show({ id, status, head, size, errors: text, milliseconds, failure }) {
  busy.hidden = true;
  convert.disabled = false;
  if (failure) {
    statusLine.textContent = failure;
    return;
  }
  const type = "application/json";
  result = {
    status,
    errors: text,
    size,
    // A Blob of the whole output, made when asked for.
    output: () => Promise.resolve(size <= head.length ? new Blob([head], { type }) : wholeOutput(id)),
  };
  window.ruleshift.result = result;
  statusLine.textContent = `Exit status ${status} (${status === 0 ? "converted" : "failed"}) in ${Math.round(milliseconds)} ms`;
  statusLine.className = status === 0 ? "ok" : "failed";
  errors.textContent = text;
  errors.hidden = text === "";
  markPosition(text);
  output.value = new TextDecoder().decode(head);
  outputNote.textContent =
    size > head.length
      ? `Showing the first ${head.length.toLocaleString()} of ${size.toLocaleString()} bytes: download for the whole document.`
      : `${size.toLocaleString()} bytes.`;
  copy.disabled = download.disabled = size === 0;
  document.body.dataset.runs = String(++runs);
}

worker.onmessage = ({ data }) => {
  if ("whole" in data) {
    wholeOutputs.get(data.id)?.(data.whole);
    wholeOutputs.delete(data.id);
  } else {
    void show(data);
  }
};

function run() {
  convert.disabled = copy.disabled = download.disabled = true;
  busy.hidden = false;
  marker.hidden = true;
  $("goto").hidden = true;
  statusLine.textContent = "Converting…";
  statusLine.className = "";
  const message = { id: runs, args: argsFromForm(), shown: SHOWN_BYTES };
  if (file !== null) {
    // The worker has had the file since it was opened.
    worker.postMessage({ ...message, input: null });
  } else {
    const bytes = new TextEncoder().encode(input.value);
    worker.postMessage({ ...message, input: bytes }, [bytes.buffer]);
  }
}

form.addEventListener("submit", (event) => {
  event.preventDefault();
  run();
});
input.addEventListener("keydown", (event) => {
  if (event.key === "Enter" && (event.ctrlKey || event.metaKey)) {
    event.preventDefault();
    run();
  }
});

async function load(chosen) {
  $("file-name").textContent = `${chosen.name} (${chosen.size.toLocaleString()} bytes)`;
  if (chosen.size > BIG_FILE_BYTES) {
    file = chosen;
    worker.postMessage({ file });
    input.value = `${await chosen.slice(0, SHOWN_BYTES).text()}\n…`;
    input.readOnly = true;
    $("edit").hidden = false;
  } else {
    file = null;
    input.value = await chosen.text();
  }
}

// A big file's text box shows its start only; editing takes it in whole.
$("edit").addEventListener("click", async () => {
  input.value = await file.text();
  file = null;
  input.readOnly = false;
  $("edit").hidden = true;
  input.focus();
});
$("file").addEventListener("change", (event) => {
  if (event.target.files[0]) {
    void load(event.target.files[0]);
  }
});
input.addEventListener("dragover", (event) => event.preventDefault());
input.addEventListener("drop", (event) => {
  event.preventDefault();
  if (event.dataTransfer.files[0]) {
    void load(event.dataTransfer.files[0]);
  }
});
$("example").addEventListener("click", async () => {
  file = null;
  input.readOnly = false;
  $("edit").hidden = true;
  input.value = await (await fetch("example.json")).text();
  $("file-name").textContent = "example.json";
});
$("goto").addEventListener("click", () => markPosition(result?.errors ?? ""));

copy.addEventListener("click", async () => {
  await navigator.clipboard.writeText(await (await result.output()).text());
  copy.textContent = "Copied";
  setTimeout(() => (copy.textContent = "Copy"), 1500);
});
download.addEventListener("click", async () => {
  const link = document.createElement("a");
  link.href = URL.createObjectURL(await result.output());
  link.download = "decisions.json";
  link.click();
  setTimeout(() => URL.revokeObjectURL(link.href), 10000);
});
