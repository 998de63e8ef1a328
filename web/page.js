// The page: gathers the document and the options, runs the program in the
// worker (`ruleshift --stdin` with the options), and shows what it printed.
import { createEditors } from "./editor.js";
import EXAMPLES from "./examples.js";
import { MOST_LINK_BYTES, canLink, fragmentOf, stateOf } from "./link.js";
import { notesOf } from "./notes.js";
import FLAGS from "./page-flags.js";

const $ = (id) => document.getElementById(id);
const form = $("form");
const convertButton = $("convert");
const busy = $("busy");
const statusLine = $("status");
const errors = $("errors");
const outputNote = $("output-note");
const copy = $("copy");
const download = $("download");
const marker = $("marker");
const resultSection = document.querySelector(".result");
// A failure the page itself meets, in the status line.
function sayFailed(text) {
  statusLine.textContent = text;
  statusLine.className = "failed";
}

// What the page shows of a big output (the rest is in the download), and of
// a big file: such a file is converted from its bytes, without a round trip
// through the editor, which a document of megabytes would make slow. Some
// 350 lines: the editor draws only the lines in sight, but it reads all it
// is given in the background to highlight it, a next run waiting behind
// (with 64 KiB, one run in three of 100,000 assertions took 40 ms longer).
const SHOWN_BYTES = 16 << 10;
const BIG_FILE_BYTES = 1 << 20;
// The biggest document the page takes: the module's memory holds the input,
// the rows and the output within its 4 GiB.
const MOST_BYTES = 1 << 30;
// Documents smaller than this convert as they are typed, a moment after the
// last key; bigger ones when Convert is pressed.
const AS_YOU_TYPE_BYTES = 1 << 20;
const AS_YOU_TYPE_DELAY_MS = 300;
// The opened file while the editor shows it unedited: a run converts its
// bytes, which the worker has had since it was opened. `whole` says whether
// the editor shows all of it (a big file, or one that is not UTF-8 text,
// shows a read-only preview).
let file = null;
let typing = null;

// The worker the page's head started, or one started now where the head's
// script did not run (a policy that allows no inline script).
const early = window.ruleshiftWorker ?? {
  worker: new Worker(new URL("worker.js", import.meta.url), { type: "module" }),
  messages: [],
  failed: false,
};
const worker = early.worker;

// Changes to the document or the options since the page began, and those
// the run under way (or the last one) was made with: a result of fewer is
// not what the page shows above it.
let edits = 0;
let runEdits = 0;
let lastChange = "Document";

// A change of `what` ("Document" or "Options"): a small document, typed or
// opened, converts again a moment after the last change; for a bigger one
// the result shown is marked as not matching any more until Convert is
// pressed.
function changed(what) {
  edits += 1;
  lastChange = what;
  if (what === "Document") {
    noteLater();
  }
  linkLater();
  clearTimeout(typing);
  typing = null;
  const size = file !== null ? file.blob.size : editors.length();
  if (size < AS_YOU_TYPE_BYTES) {
    typing = setTimeout(startRun, AS_YOU_TYPE_DELAY_MS);
  } else {
    markStale();
  }
}

// The schemas' notes on the document in the editor, a moment after its
// last change, when the editor holds all of it and it converts as it is
// typed: marked at the keys they name and listed under Convert, apart
// from the program's verdict, which they never change.
const NOTES_DELAY_MS = 150;
let noting = null;
function noteLater() {
  clearTimeout(noting);
  noting = setTimeout(noteDocument, NOTES_DELAY_MS);
}
// The notes shown: a document with many more lists these and says how many
// it left out.
const MOST_NOTES = 100;
function noteDocument() {
  clearTimeout(noting);
  noting = null;
  const whole = file === null || file.whole;
  const all = whole && editors.length() < AS_YOU_TYPE_BYTES ? notesOf(editors.text()) : [];
  const notes = all.slice(0, MOST_NOTES);
  const lines = editors.setNotes(notes);
  const items = notes.map((note, i) => {
    const item = document.createElement("li");
    item.className = note.severity;
    item.textContent = `${lines[i] === null ? "" : `Line ${lines[i]}: `}${note.message}`;
    return item;
  });
  if (all.length > notes.length) {
    const more = document.createElement("li");
    more.textContent = `and ${(all.length - notes.length).toLocaleString()} more`;
    items.push(more);
  }
  $("notes-list").replaceChildren(...items);
  $("notes").hidden = all.length === 0;
  document.body.dataset.notes = String(all.length);
}

// Where the document came from (an opened file, an example), or "" once it
// is the editor's own text; a preview of a big file says it is one.
function showSource(name, preview = false) {
  $("file-name").textContent = name;
  $("preview-note").hidden = !preview;
  if (name === "") {
    $("file").value = "";
  }
}

// The document and the options in the address's fragment, a moment after
// the last change (see link.js); an opened file the editor shows only in
// part, or a document too big for an address, is left out, and the page
// says so.
const LINK_DELAY_MS = 400;
let linking = null;
function linkLater() {
  clearTimeout(linking);
  linking = canLink ? setTimeout(() => void linkDocument(), LINK_DELAY_MS) : null;
}
function optionValues() {
  return Object.fromEntries(
    FLAGS.filter((flag) => form.elements[flag.name].value !== flag.default).map((flag) => [flag.name, form.elements[flag.name].value]),
  );
}
async function linkDocument() {
  linking = null;
  const note = $("link-note");
  const bare = `${location.pathname}${location.search}`;
  if (file !== null && !file.whole) {
    history.replaceState(null, "", bare);
    note.textContent = "The opened file is too big for the address: a reload starts without it.";
    return;
  }
  const text = editors.text();
  const options = optionValues();
  const { fragment, size } = await fragmentOf({ document: text, options });
  if (fragment === null) {
    history.replaceState(null, "", bare);
    note.textContent = `The document is too big for the address (${Math.ceil(size / 1024)} KB compressed, more than ${MOST_LINK_BYTES >> 10} KB): a reload starts without it.`;
    return;
  }
  history.replaceState(null, "", text === "" && Object.keys(options).length === 0 ? bare : fragment);
  note.textContent = "The address holds the document and the options after its #, which the browser never sends to a server: reload, bookmark or share it.";
}

// A document and options from the address: in the editor and the form, and
// converted.
async function restore() {
  const state = await stateOf(location.hash);
  if (state === null) {
    return false;
  }
  file = null;
  editors.setText(state.document);
  showSource("");
  for (const flag of FLAGS) {
    form.elements[flag.name].value = Object.hasOwn(state.options ?? {}, flag.name) ? String(state.options[flag.name]) : flag.default;
  }
  convertNow();
  return true;
}

// A document the page put in the editor itself (an example, an address):
// checked and converted at once, with no wait for more typing.
function convertNow() {
  changed("Document");
  noteDocument();
  startRun();
}

// Greys the result shown, which another document or other options made,
// and keeps it from being copied or downloaded. A run under way is marked
// when it ends.
function markStale() {
  if (result === null || convertButton.disabled) {
    return;
  }
  resultSection.classList.add("stale");
  outputNote.textContent = `${lastChange} changed: press Convert`;
  copy.disabled = download.disabled = true;
}

const editors = createEditors({
  input: $("input"),
  output: $("output"),
  label: "Check assertions (JSON)",
  onEdit() {
    // Editing leaves the file: the editor's text is the document from then on.
    if (file !== null && file.whole) {
      file = null;
    }
    if (file === null) {
      showSource("");
    }
    changed("Document");
  },
  onRun: () => startRun(),
  onDrop: (dropped) => void load(dropped),
});
// A worker that cannot start, or that ended, leaves nothing to wait for: a
// run under way fails, and a later one says so at once.
let workerFailure = null;
let runs = 0;
let started = 0;
let queued = false;
let result = null;
// The run the page waits for, while it waits: its id, and what notices a
// reply that cannot come.
let pending = null;
let watchdog = null;
function workerFailed(failure) {
  workerFailure ??= failure;
  if (pending !== null) {
    show({ id: pending, failure: workerFailure });
  } else {
    sayFailed(workerFailure);
  }
}
const NOT_LOADED = "The converter could not be loaded: reload the page, or serve it over HTTP.";
worker.onerror = (event) => {
  event.preventDefault();
  workerFailed(NOT_LOADED);
};
if (early.failed) {
  workerFailed(NOT_LOADED);
}
// The worker holds a lock of its own for as long as it lives, and says its
// name: the page gets that lock only once the worker has ended, whether it
// failed, was ended by the browser (which says nothing to the page), or
// ran out of memory. A busy worker cannot answer anything, so this is what
// tells a long run from one that will never end.
const WORKER_ENDED = "The converter stopped (the browser may have ended it for want of memory): reload the page.";
function watch(lock) {
  navigator.locks.request(lock, () => workerFailed(WORKER_ENDED));
}
// Where the browser has no locks, a run that has not answered in a minute
// and a second for every megabyte is taken for one that never will.
function watchRun(bytes) {
  if (navigator.locks === undefined) {
    watchdog = setTimeout(() => workerFailed(WORKER_ENDED), 60000 + bytes / 1000);
  }
}
// The last result and the document, for those who script the page (its
// tests among them).
window.ruleshift = {
  result: null,
  setDocument: (text) => {
    file = null;
    editors.setText(text);
    noteLater();
  },
  documentText: () => editors.text(),
  selection: () => editors.selection(),
  outputText: () => editors.outputText(),
};

// The options' fields, from the program's flag table: a list for a flag
// with allowed values, a text field for the others, each at its default and
// labelled with the flag's help.
for (const flag of FLAGS) {
  const label = document.createElement("label");
  const values = `(${flag.allowed.join("|")})`;
  const help = flag.allowed.length && flag.help.endsWith(` ${values}`) ? flag.help.slice(0, -values.length - 1) : flag.help;
  label.append(`${help.charAt(0).toUpperCase()}${help.slice(1)} `);
  label.title = `--${flag.name}`;
  let field;
  if (flag.allowed.length) {
    field = document.createElement("select");
    for (const value of flag.allowed) {
      field.add(new Option(value, value, value === flag.default, value === flag.default));
    }
  } else {
    field = document.createElement("input");
    field.value = flag.default;
    field.spellcheck = false;
  }
  field.name = flag.name;
  label.append(field);
  $("options").append(label);
}

function argsFromForm() {
  return ["--stdin", ...FLAGS.map((flag) => `--${flag.name}=${form.elements[flag.name].value}`)];
}

// The line and column a decoder error names, as "(line L:C)": underlined
// and selected in the document, and shown in context.
function markPosition(message) {
  marker.hidden = true;
  editors.clearError();
  const found = /\(line (\d+):(\d+)\)/.exec(message);
  if (!found || (file !== null && !file.whole)) {
    return;
  }
  const [line, column] = [Number(found[1]), Number(found[2])];
  const place = editors.markError(line, column, message.trim());
  if (place === null) {
    return;
  }
  marker.textContent = `Line ${line}, column ${column}: ${place.before}⟦${place.marked}⟧${place.after}`;
  marker.hidden = false;
  $("goto").hidden = false;
}

// The whole output of run `id`, which the worker keeps until the next run.
const wholeOutputs = new Map();
function wholeOutput(id) {
  return new Promise((resolve) => {
    wholeOutputs.set(id, resolve);
    worker.postMessage({ type: "whole", id });
  });
}

function show({ id, status, head, size, errors: text, milliseconds: moduleMilliseconds, failure }) {
  if (id !== pending) {
    // A reply to a run the page stopped waiting for.
    return;
  }
  pending = null;
  clearTimeout(watchdog);
  busy.hidden = true;
  convertButton.disabled = false;
  resultSection.classList.remove("stale");
  if (failure) {
    sayFailed(failure);
    document.body.dataset.runs = String(++runs);
    return;
  }
  const type = "application/json";
  result = {
    status,
    errors: text,
    size,
    // The module's own run, without the wait for the file and the memory.
    moduleMilliseconds,
    // A Blob of the whole output, made when asked for.
    output: () => Promise.resolve(size <= head.length ? new Blob([head], { type }) : wholeOutput(id)),
  };
  window.ruleshift.result = result;
  // The whole wait: reading the file and readying memory count too.
  const milliseconds = performance.now() - started;
  statusLine.textContent = `Exit status ${status} (${status === 0 ? "converted" : "failed"}) in ${Math.round(milliseconds)} ms`;
  statusLine.className = status === 0 ? "ok" : "failed";
  errors.textContent = text;
  errors.hidden = text === "";
  markPosition(text);
  editors.setOutput(new TextDecoder().decode(head));
  outputNote.textContent =
    size > head.length
      ? `Showing the first ${head.length.toLocaleString()} of ${size.toLocaleString()} bytes: download for the whole document.`
      : `${size.toLocaleString()} bytes.`;
  copy.disabled = download.disabled = size === 0;
  document.body.dataset.runs = String(++runs);
  // Changed while it ran, with no run to follow.
  if (runEdits !== edits && !queued && typing === null) {
    markStale();
  }
}

function heard(data) {
  switch (data.type) {
    case "version":
      $("version").textContent = data.version;
      break;
    case "lock":
      watch(data.lock);
      break;
    case "broken":
      workerFailed(data.failure);
      break;
    case "whole":
      wholeOutputs.get(data.id)?.(data.whole);
      wholeOutputs.delete(data.id);
      break;
    case "result":
      show(data);
      if (queued) {
        startRun();
      }
      break;
    default:
      break;
  }
}
worker.onmessage = ({ data }) => heard(data);
// Before page.js ran, the worker can only have said its version.
early.messages.forEach(heard);

function startRun() {
  clearTimeout(typing);
  typing = null;
  if (convertButton.disabled) {
    // The run under way ends first; then this one.
    queued = true;
    return;
  }
  queued = false;
  started = performance.now();
  convertButton.disabled = copy.disabled = download.disabled = true;
  busy.hidden = false;
  marker.hidden = true;
  $("goto").hidden = true;
  statusLine.textContent = "Converting…";
  statusLine.className = "";
  pending = runs;
  runEdits = edits;
  if (workerFailure !== null) {
    show({ id: pending, failure: workerFailure });
    return;
  }
  const message = { type: "run", id: pending, args: argsFromForm(), shown: SHOWN_BYTES };
  if (file !== null) {
    // The worker has had the file's bytes since it was opened.
    watchRun(file.blob.size);
    worker.postMessage({ ...message, input: null });
  } else {
    // Typed or pasted text: the bytes of what the user sees.
    const bytes = new TextEncoder().encode(editors.text());
    watchRun(bytes.length);
    worker.postMessage({ ...message, input: bytes }, [bytes.buffer]);
  }
}

convertButton.addEventListener("click", startRun);
form.addEventListener("submit", (event) => event.preventDefault());
// Changed options convert again as typing does (the file chooser is no
// option: what it opens is the document).
form.addEventListener("input", (event) => {
  if (event.target !== $("file")) {
    changed("Options");
  }
});

// An opened or dropped file converts from its own bytes. The editor shows it
// as UTF-8 text, a byte-order mark included, when it is that and small;
// otherwise a read-only preview of its start.
async function load(chosen) {
  showSource(`${chosen.name} (${chosen.size.toLocaleString()} bytes)`);
  file = null;
  if (chosen.size > MOST_BYTES) {
    sayFailed(`${chosen.name} is bigger than the page can hold (1 GiB): convert it with the command line.`);
    return;
  }
  let text = null;
  try {
    if (chosen.size <= BIG_FILE_BYTES) {
      const bytes = await chosen.arrayBuffer();
      try {
        text = new TextDecoder("utf-8", { fatal: true, ignoreBOM: true }).decode(bytes);
      } catch {
        // Not UTF-8: shown as a preview, converted as it is.
      }
    }
    worker.postMessage({ type: "file", file: chosen });
    file = { blob: chosen, whole: text !== null };
    if (text !== null) {
      editors.setText(text);
      $("edit").hidden = true;
    } else {
      const preview = new TextDecoder("utf-8", { ignoreBOM: true }).decode(await chosen.slice(0, SHOWN_BYTES).arrayBuffer());
      editors.setText(`${preview}${chosen.size > SHOWN_BYTES ? "\n…" : ""}`, true);
      $("edit").hidden = chosen.size <= BIG_FILE_BYTES;
      showSource(`${chosen.name} (${chosen.size.toLocaleString()} bytes)`, true);
    }
    statusLine.textContent = "";
    statusLine.className = "";
    changed("Document");
  } catch (error) {
    file = null;
    sayFailed(`${chosen.name} could not be read: ${error.message}`);
  }
}

// A big file's editor shows its start only; editing takes it in whole, as
// long as it is UTF-8 text.
$("edit").addEventListener("click", async () => {
  if (file === null) {
    return;
  }
  try {
    editors.setText(new TextDecoder("utf-8", { fatal: true, ignoreBOM: true }).decode(await file.blob.arrayBuffer()));
  } catch (error) {
    sayFailed(`The file cannot be edited here: ${error.message}`);
    return;
  }
  file = null;
  $("edit").hidden = true;
  showSource($("file-name").textContent);
});
$("file").addEventListener("change", (event) => {
  if (event.target.files[0]) {
    void load(event.target.files[0]);
  }
});
// The examples: the bundled example.json, fetched while the page loads
// (and again when that failed; a reply that is no document, a 404 page, is
// a failure too), and the others, which the page holds.
async function fetchExample() {
  const response = await fetch("example.json");
  if (!response.ok) {
    throw new Error(`the server answered ${response.status} ${response.statusText}`.trim());
  }
  return response.text();
}
let example = fetchExample();
example.catch(() => {});
for (const [i, { title }] of EXAMPLES.entries()) {
  $("examples").add(new Option(title, String(i)));
}
async function exampleText(chosen) {
  if (chosen.text !== undefined) {
    return chosen.text;
  }
  try {
    return await example;
  } catch {
    example = fetchExample();
    example.catch(() => {});
    return example;
  }
}
$("example").addEventListener("click", async () => {
  const chosen = EXAMPLES[Number($("examples").value)];
  let text;
  try {
    text = await exampleText(chosen);
  } catch (error) {
    sayFailed(`The example could not be loaded: ${error.message}`);
    return;
  }
  file = null;
  $("edit").hidden = true;
  editors.setText(text);
  showSource(chosen.name);
  convertNow();
});
window.addEventListener("hashchange", () => void restore());
void restore();
$("goto").addEventListener("click", () => markPosition(result?.errors ?? ""));

copy.addEventListener("click", async () => {
  if (!navigator.clipboard?.writeText) {
    outputNote.textContent = "Copy needs HTTPS; use Download.";
    return;
  }
  copy.disabled = true;
  copy.textContent = "Copying…";
  try {
    await navigator.clipboard.writeText(await (await result.output()).text());
    copy.textContent = "Copied";
  } catch {
    copy.textContent = "Copy";
    outputNote.textContent = "The browser refused the copy; use Download.";
  }
  copy.disabled = false;
  setTimeout(() => (copy.textContent = "Copy"), 1500);
});
download.addEventListener("click", async () => {
  const link = document.createElement("a");
  link.href = URL.createObjectURL(await result.output());
  link.download = "decisions.json";
  link.click();
  setTimeout(() => URL.revokeObjectURL(link.href), 10000);
});
