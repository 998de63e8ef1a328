// What the JSON Schemas of the check document say of a document that the
// program takes without a word: a key that is no field (the program ignores
// it), a field given in both spellings (warnings, from the strict schema),
// and what the complete schema adds, a check or an assertion with a part
// left out (hints). The program's own verdict stays its own: these only
// show beside it.
//
//   notesOf(text) → [{ pointer, key, severity: "warning" | "info", message }]
//
// `pointer` is the JSON pointer of the object the note is about, `key` the
// member it names there, when it names one (null otherwise). A document that
// is no JSON has no notes: the program says what is wrong with it.
import checker from "./checker.js";

const { shape } = checker;

// The message type of the object at JSON pointer `pointer`: each part a
// member's type (a list's items' for a list), an index staying in it.
function typeOf(pointer) {
  let type = shape.root;
  for (const part of pointer.split("/").slice(1)) {
    const next = shape.types[type]?.members[part.replaceAll("~1", "/").replaceAll("~0", "~")];
    if (next !== undefined) {
      type = next;
    } else if (!/^\d+$/.test(part)) {
      return "";
    }
  }
  return type;
}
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

function warning(error) {
  switch (error.keyword) {
    case "additionalProperties": {
      const key = error.params.additionalProperty;
      const type = typeOf(error.instancePath);
      const guess = meant(type, key);
      return {
        pointer: error.instancePath,
        key,
        message: `ignored: not a field of ${shortName(type)}${guess === null ? "" : `; did you mean ${code(guess)}?`}`,
      };
    }
    case "false schema": {
      const key = error.instancePath.slice(error.instancePath.lastIndexOf("/") + 1);
      const other = key.includes("_") ? camel(key) : snake(key);
      return {
        pointer: error.instancePath.slice(0, error.instancePath.lastIndexOf("/")),
        key,
        message: `${code(other)} and ${code(key)} are one field: give it once, in one spelling`,
      };
    }
    default:
      return null;
  }
}

function hint(error) {
  switch (error.keyword) {
    case "required": {
      const missing = error.params.missingProperty;
      const type = typeOf(error.instancePath);
      const other = snake(missing);
      const both = other !== missing && fieldsOf(type).includes(other) ? ` (or ${code(other)})` : "";
      const what = shortName(type) === "CheckAssertion" ? "an assertion" : "a check";
      const then = missing === "expected" ? ": it expects false" : missing === "check" ? ": every field of it is empty" : "";
      return { pointer: error.instancePath, key: null, message: `${what} without ${code(missing)}${both}${then}` };
    }
    case "minLength": {
      const key = error.instancePath.slice(error.instancePath.lastIndexOf("/") + 1);
      return { pointer: error.instancePath.slice(0, error.instancePath.lastIndexOf("/")), key, message: `${code(key)} is empty` };
    }
    case "type": {
      const key = error.instancePath.slice(error.instancePath.lastIndexOf("/") + 1);
      return {
        pointer: error.instancePath.slice(0, error.instancePath.lastIndexOf("/")),
        key,
        message: `${code(key)} is null, which leaves it out`,
      };
    }
    default:
      return null;
  }
}

// The errors of `validate` on `value` at `pointer`, made notes by `make`;
// each once.
function notes(validate, value, pointer, make, severity, seen, out) {
  if (validate(value)) {
    return [];
  }
  const errors = validate.errors.map((error) => ({ ...error, instancePath: pointer + error.instancePath }));
  for (const error of errors) {
    const note = make(error);
    const id = note && `${note.pointer}\u0000${note.key}\u0000${note.message}`;
    if (note !== null && !seen.has(id)) {
      seen.add(id);
      out.push({ ...note, severity });
    }
  }
  return errors;
}

// Checks `value`, of message type `type`, at `pointer`: the message itself
// with its lists left empty, then each item of its lists as a message of
// its own.
function check(type, value, pointer, root, seen, warnings, hints) {
  const { lists } = shape.types[type];
  let own = value;
  if (value !== null && typeof value === "object" && !Array.isArray(value)) {
    own = { ...value };
    for (const list of lists) {
      if (Array.isArray(own[list])) {
        own[list] = [];
      }
    }
  }
  const strictErrors = notes(checker[shape.types[type].strict], own, pointer, warning, "warning", seen, warnings);
  // A value of the wrong kind is the program's to report; null where the
  // complete schema wants a value, and the strict one allows it, is a hint.
  const wrongKind = new Set(strictErrors.filter((e) => e.keyword === "type").map((e) => e.instancePath));
  const hinted = (error) =>
    error.keyword === "type" && (!isNull(root, error.instancePath) || wrongKind.has(error.instancePath)) ? null : hint(error);
  notes(checker[shape.types[type].complete], own, pointer, hinted, "info", seen, hints);
  for (const list of lists) {
    const items = value?.[list];
    if (Array.isArray(items)) {
      const itemType = shape.types[type].members[list];
      items.forEach((item, i) => check(itemType, item, `${pointer}/${list}/${i}`, root, seen, warnings, hints));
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
  check(shape.root, value, "", value, new Set(), warnings, hints);
  return [...warnings, ...hints];
}

// Whether the member at `pointer` in `value` is null.
function isNull(value, pointer) {
  let at = value;
  for (const part of pointer.split("/").slice(1)) {
    at = at?.[part.replaceAll("~1", "/").replaceAll("~0", "~")];
  }
  return at === null;
}
