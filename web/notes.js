// What the JSON Schemas of the check document say of a document that the
// program takes without a word: a key that is no field (the program ignores
// it), a field given in both spellings (warnings, from the strict schema),
// and what the complete schema adds, a check or an assertion with a part
// left out (hints). The program's own verdict stays its own: these only
// show beside it.
//
//   notesOf(text) → [{ path, key, severity: "warning" | "info", message }]
//
// `path` is the members and indexes that lead to the object the note is
// about, `key` the member it names there, when it names one (null
// otherwise). A document that
// is no JSON has no notes: the program says what is wrong with it.
import checker from "./checker.js";

const { shape } = checker;

// A JSON pointer's parts, as ajv's errors name where they are.
const partsOf = (pointer) =>
  pointer
    .split("/")
    .slice(1)
    .map((part) => part.replaceAll("~1", "/").replaceAll("~0", "~"));
// The message type at `parts` within a message of type `type`, and the
// value there within `value`.
const typeAt = (type, parts) => parts.reduce((at, part) => shape.types[at]?.members[part], type) ?? "";
const valueAt = (value, parts) => parts.reduce((at, part) => at?.[part], value);
const fieldsOf = (type) => shape.types[type]?.fields ?? [];
const shortName = (type) => type.slice(type.lastIndexOf(".") + 1);
// The other spelling of a field: object_id for objectId, and back.
const snake = (name) => name.replace(/[A-Z]/g, (c) => `_${c.toLowerCase()}`);
const camel = (name) => name.replace(/_([a-z])/g, (_, c) => c.toUpperCase());

// Edits (insertions, deletions, substitutions) from `a` to `b`, ignoring
// case.
function distance(a, b) {
  a = a.toLowerCase();
  b = b.toLowerCase();
  let row = Array.from({ length: b.length + 1 }, (_, j) => j);
  for (let i = 1; i <= a.length; i++) {
    const next = [i];
    for (let j = 1; j <= b.length; j++) {
      next[j] = Math.min(row[j] + 1, next[j - 1] + 1, row[j - 1] + (a[i - 1] === b[j - 1] ? 0 : 1));
    }
    row = next;
  }
  return row[b.length];
}

// The field of `type` that `key` most likely meant, if one is close.
function meant(type, key) {
  let best = null;
  let bestDistance = Math.max(2, Math.floor(key.length / 3)) + 1;
  for (const field of fieldsOf(type)) {
    const d = distance(key, field);
    if (d < bestDistance) {
      best = field;
      bestDistance = d;
    }
  }
  return best;
}

const code = (name) => `\`${name}\``;

// A note on `error`, which is at `at` within a message of type `type`: the
// object it is about (`at`, as parts), the member it names, and its text;
// or null, for what is no warning.
function warning(error, at, type) {
  switch (error.keyword) {
    case "additionalProperties": {
      const key = error.params.additionalProperty;
      const of = typeAt(type, at);
      const guess = meant(of, key);
      return {
        at,
        key,
        message: `ignored: not a field of ${shortName(of)}${guess === null ? "" : `; did you mean ${code(guess)}?`}`,
      };
    }
    case "false schema": {
      const key = at.at(-1);
      const other = key.includes("_") ? camel(key) : snake(key);
      return { at: at.slice(0, -1), key, message: `${code(other)} and ${code(key)} are one field: give it once, in one spelling` };
    }
    default:
      return null;
  }
}

function hint(error, at, type) {
  switch (error.keyword) {
    case "required": {
      const missing = error.params.missingProperty;
      const of = typeAt(type, at);
      const other = snake(missing);
      const both = other !== missing && fieldsOf(of).includes(other) ? ` (or ${code(other)})` : "";
      const what = shortName(of) === "CheckAssertion" ? "an assertion" : "a check";
      const then = missing === "expected" ? ": it expects false" : missing === "check" ? ": every field of it is empty" : "";
      return { at, key: null, message: `${what} without ${code(missing)}${both}${then}` };
    }
    case "minLength":
      return { at: at.slice(0, -1), key: at.at(-1), message: `${code(at.at(-1))} is empty` };
    case "type":
      return { at: at.slice(0, -1), key: at.at(-1), message: `${code(at.at(-1))} is null, which leaves it out` };
    default:
      return null;
  }
}

// The notes `make` makes of the errors of `validate` on `value`, a message
// of type `type` at `path`, each once; yields where the errors are.
function notes(validate, value, path, type, make, severity, seen, out) {
  if (validate(value)) {
    return [];
  }
  const errors = validate.errors.map((error) => ({ error, at: partsOf(error.instancePath) }));
  for (const { error, at } of errors) {
    const note = make(error, at, type);
    if (note === null) {
      continue;
    }
    const where = [...path, ...note.at];
    const id = `${where.join("/")}\u0000${note.key}\u0000${note.message}`;
    if (!seen.has(id)) {
      seen.add(id);
      out.push({ path: where, key: note.key, severity, message: note.message });
    }
  }
  return errors;
}

// Checks `value`, a message of type `type` at `path`: the message itself
// with its lists left empty, then each item of its lists as a message of
// its own.
function check(type, value, path, seen, warnings, hints) {
  const { lists, members, strict, complete } = shape.types[type];
  let own = value;
  if (value !== null && typeof value === "object" && !Array.isArray(value)) {
    own = { ...value };
    for (const list of lists) {
      if (Array.isArray(own[list])) {
        own[list] = [];
      }
    }
  }
  const strictErrors = notes(checker[strict], own, path, type, warning, "warning", seen, warnings);
  // A value of the wrong kind is the program's to report; null where the
  // complete schema wants a value, and the strict one allows it, is a hint.
  const wrongKind = new Set(strictErrors.filter(({ error }) => error.keyword === "type").map(({ at }) => at.join("/")));
  const hinted = (error, at, of) =>
    error.keyword === "type" && (valueAt(own, at) !== null || wrongKind.has(at.join("/"))) ? null : hint(error, at, of);
  notes(checker[complete], own, path, type, hinted, "info", seen, hints);
  for (const list of lists) {
    const items = value?.[list];
    if (Array.isArray(items)) {
      items.forEach((item, i) => check(members[list], item, [...path, list, String(i)], seen, warnings, hints));
    }
  }
}

export function notesOf(text) {
  let value;
  try {
    value = JSON.parse(text);
  } catch {
    return [];
  }
  const warnings = [];
  const hints = [];
  check(shape.root, value, [], new Set(), warnings, hints);
  return [...warnings, ...hints];
}
