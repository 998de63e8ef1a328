// The page's two views of text, on CodeMirror 6 (bundled by the build into
// the page's editor.js): the document, with line numbers, JSON
// highlighting, the program's error underlined where it names it and the
// schema's notes marked at the keys they name, and the output, read-only. The page talks to them through the functions
// below and nothing else.
import { defaultKeymap, history, historyKeymap } from "@codemirror/commands";
import { json } from "@codemirror/lang-json";
import { bracketMatching, ensureSyntaxTree, syntaxHighlighting } from "@codemirror/language";
import { lintGutter, setDiagnostics } from "@codemirror/lint";
import { EditorSelection, EditorState, Transaction } from "@codemirror/state";
import { EditorView, drawSelection, highlightActiveLine, keymap, lineNumbers } from "@codemirror/view";
import { classHighlighter } from "@lezer/highlight";

// `input` and `output` are the elements the views go into; `onEdit` is
// called after the user changes the document, `onRun` on Ctrl+Enter (or
// Cmd+Enter), `onDrop` with a file dropped onto the document.
export function createEditors({ input, output, label, onEdit, onRun, onDrop }) {
  // Highlighting by class names (tok-string, tok-number, ...), which the
  // page's style sheet colours for its light and dark palettes.
  const common = [lineNumbers(), drawSelection(), syntaxHighlighting(classHighlighter), json(), EditorView.lineWrapping];
  // The document's extensions; a read-only document is a preview the user
  // cannot edit.
  const documentExtensions = (readOnly) => [
    ...common,
    history(),
    bracketMatching(),
    highlightActiveLine(),
    lintGutter(),
    readOnly ? EditorState.readOnly.of(true) : [],
    keymap.of([{ key: "Mod-Enter", run: () => (onRun(), true) }, ...defaultKeymap, ...historyKeymap]),
    EditorView.contentAttributes.of({ "aria-label": label, spellcheck: "false" }),
    // A change the user made (typing, pasting, deleting, undoing): the
    // page's own texts come as new states, which make no update.
    EditorView.updateListener.of((update) => {
      if (update.docChanged && update.transactions.some((t) => t.annotation(Transaction.userEvent) !== undefined)) {
        onEdit();
      }
    }),
    EditorView.domEventHandlers({
      dragover: (event) => event.preventDefault(),
      drop: (event) => {
        const file = event.dataTransfer?.files[0];
        if (!file) {
          return false;
        }
        event.preventDefault();
        onDrop(file);
        return true;
      },
    }),
  ];
  const outputExtensions = [
    ...common,
    EditorState.readOnly.of(true),
    // Reachable by the keyboard, to scroll a long result and select in it.
    EditorView.contentAttributes.of({ "aria-label": "Decision assertions", tabindex: "0" }),
  ];
  const documentView = new EditorView({
    parent: input,
    state: EditorState.create({ extensions: documentExtensions(false) }),
  });
  const outputView = new EditorView({ parent: output, state: EditorState.create({ extensions: outputExtensions }) });

  // A text the page gives a view is a new state, not a change of the old
  // one. A changed view that is off the screen (the output below the
  // document on a phone) draws every line of its new text, some 45 ms for
  // the 16 KiB of a big result; a new state draws what the view can show
  // (3 ms). The document's undo history starts afresh with it.
  const replace = (view, text, extensions) => view.setState(EditorState.create({ doc: text, extensions }));
  // The program's error and the schema's notes, shown together: the
  // error's diagnostic or null, and the notes'. Clearing what is not there
  // would still make the editor draw again (some 10 ms with each result).
  let errorShown = null;
  let notesShown = [];
  const showDiagnostics = () =>
    documentView.dispatch(setDiagnostics(documentView.state, [...notesShown, ...(errorShown ? [errorShown] : [])]));

  // The node of the value that `path` (members and indexes) leads to, and
  // within it the name of member `key` when given: from the document's
  // syntax tree, parsed for at most 100 ms; null where the document has no
  // such place.
  function placeOf(path, key) {
    const state = documentView.state;
    const tree = ensureSyntaxTree(state, state.doc.length, 100);
    if (tree === null) {
      return null;
    }
    const nameOf = (property) => {
      const name = property.getChild("PropertyName");
      try {
        return name && JSON.parse(state.sliceDoc(name.from, name.to));
      } catch {
        return null;
      }
    };
    const member = (object, name) => object.getChildren("Property").find((property) => nameOf(property) === name) ?? null;
    let node = tree.topNode.firstChild;
    for (const part of path) {
      if (node?.name === "Object") {
        node = member(node, part)?.lastChild ?? null;
      } else if (node?.name === "Array") {
        let n = Number(part);
        node = node.firstChild;
        for (; node !== null; node = node.nextSibling) {
          if (!["[", "]", ","].includes(node.name) && n-- === 0) {
            break;
          }
        }
      } else {
        return null;
      }
    }
    if (node === null) {
      return null;
    }
    const named = key !== null && node.name === "Object" ? member(node, key)?.getChild("PropertyName") : null;
    return named ? { from: named.from, to: named.to } : { from: node.from, to: Math.min(node.to, node.from + 1) };
  }

  return {
    text: () => documentView.state.doc.toString(),
    // The document's length in UTF-16 units, without making its text.
    length: () => documentView.state.doc.length,
    // Replaces the document; a read-only one is a preview the user cannot
    // edit.
    setText(text, readOnly = false) {
      replace(documentView, text, documentExtensions(readOnly));
      errorShown = null;
      notesShown = [];
    },
    // Underlines and selects the character at `line` and `column` (both
    // from 1; the column counts characters) with `message`; yields the
    // document's text around it, or null when the document has no such
    // place.
    markError(line, column, message) {
      const doc = documentView.state.doc;
      if (line < 1 || line > doc.lines) {
        return null;
      }
      const { from, text } = doc.line(line);
      let unit = 0;
      let characters = 0;
      for (const character of text) {
        if (characters === column - 1) {
          break;
        }
        unit += character.length;
        characters += 1;
      }
      const marked = String.fromCodePoint(text.codePointAt(unit) ?? 0x20);
      const start = from + unit;
      const end = Math.min(start + marked.length, doc.length);
      documentView.dispatch({
        selection: EditorSelection.single(start, end),
        scrollIntoView: true,
      });
      errorShown = { from: start, to: end, severity: "error", message };
      showDiagnostics();
      documentView.focus();
      return { before: text.slice(Math.max(0, unit - 30), unit), marked, after: text.slice(unit + marked.length, unit + marked.length + 30) };
    },
    clearError() {
      if (errorShown !== null) {
        errorShown = null;
        showDiagnostics();
      }
    },
    // Marks each of `notes` ({ path, key, severity, message }) where it
    // points; yields each note's line (from 1), or null where it points
    // nowhere the document has.
    setNotes(notes) {
      if (notes.length === 0 && notesShown.length === 0) {
        return [];
      }
      const lines = [];
      notesShown = [];
      for (const note of notes) {
        const place = placeOf(note.path, note.key);
        lines.push(place && documentView.state.doc.lineAt(place.from).number);
        if (place !== null) {
          notesShown.push({ ...place, severity: note.severity, message: note.message });
        }
      }
      showDiagnostics();
      return lines;
    },
    selection: () => [documentView.state.selection.main.from, documentView.state.selection.main.to],
    setOutput: (text) => replace(outputView, text, outputExtensions),
    outputText: () => outputView.state.doc.toString(),
  };
}
