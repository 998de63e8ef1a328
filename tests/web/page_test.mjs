// The page in Debian's headless Chromium, served from 127.0.0.1: it converts
// the example (on its button alone, and shows a failed fetch of it as a
// failure), an example of the picker, a link's document and options (in a
// fresh browser context, and after a reload), both palettes (checked by
// axe-core too), the page offline once its service worker holds it, and an
// opened 20,000-assertion file to the native program's
// bytes, the example again after that bigger run (which leaves the memory the
// next run reuses full of its own data), draws only the lines of a big result
// that could come into sight, and shows a bad document's message
// as the program prints it, with the position it names marked in the
// document (after non-ASCII text too). Opened files convert from their own
// bytes (not UTF-8, a byte-order mark); the buttons that do not apply stay
// hidden; opened as a file, the page says how to serve it and never reloads;
// a worker that cannot load, one that ended and a missing clipboard are
// reported. A changed option converts a small opened file again, and marks
// a big one's result until Convert is pressed.
//
// The same in Firefox ESR, driven through WebDriver BiDi.
//
//   node tests/web/page_test.mjs WEB-FOLDER NATIVE-PROGRAM [chromium|firefox]
import { execFileSync } from "node:child_process";
import { createHash } from "node:crypto";
import fs from "node:fs";
import { createRequire } from "node:module";

import puppeteer, { KnownDevices } from "puppeteer-core";

import { serve } from "./serve.mjs";

const [folder, native, browserName = "chromium"] = process.argv.slice(2);
const { url, server } = await serve(folder);

const nativeRun = (input, args = []) => {
  try {
    const out = execFileSync(native, ["--stdin", ...args], { input, maxBuffer: 1 << 30, stdio: "pipe" });
    return { status: 0, out, err: "" };
  } catch (error) {
    return { status: error.status, out: error.stdout, err: error.stderr.toString() };
  }
};
const sha = (bytes) => createHash("sha256").update(bytes).digest("hex");

let failures = 0;
const check = (what, ok, detail = "") => {
  console.log(`${ok ? "ok  " : "FAIL"} ${what}${ok ? "" : `: ${detail}`}`);
  failures += ok ? 0 : 1;
};

// Waits until `page` has shown its first result and is idle again.
const firstResult = (page) => page.waitForFunction(() => document.body.dataset.runs === "1" &&
  !document.querySelector("#convert").disabled, { timeout: 120000 });
// Loads the example of the picker titled `title`.
const pickExample = async (page, title) => {
  await page.select("#examples", String(await page.$$eval("#examples option",
    (options, t) => options.findIndex((o) => o.textContent === t), title)));
  await page.click("#example");
};

// Firefox with `prefs` beside the file:// origin as a default profile has
// it (puppeteer's own profile turns this off), so that file:// is tried as
// users meet it.
const firefox = (prefs = {}) => puppeteer.launch({ browser: "firefox", executablePath: "/usr/bin/firefox-esr", headless: true,
  extraPrefsFirefox: { "security.fileuri.strict_origin_policy": true, ...prefs } });
const browser = await (browserName === "firefox"
  ? firefox()
  : puppeteer.launch({ executablePath: "/usr/bin/chromium", headless: true, args: ["--no-sandbox", "--disable-gpu"] }));
console.log(`in ${browserName}: ${await browser.version()}`);
try {
  const page = await browser.newPage();
  page.on("pageerror", (error) => check("no error in the page", false, error.message));
  await page.goto(url);

  // Runs the page on `text` (or, when it is null, on what the page holds)
  // with the form's option values; yields what the page shows and the hash of
  // the whole output.
  let runs = 0;
  const convert = async (text, options = {}) => {
    if (text !== null) {
      await page.evaluate((value) => window.ruleshift.setDocument(value), text);
    }
    for (const [name, value] of Object.entries(options)) {
      await page.$eval(`[name=${name}]`, (element, v) => (element.value = v), value);
    }
    // A run the page started by itself (a document or an option changed a
    // moment before) may end first, or the click may wait behind it: the
    // result is the one shown once the page is idle again.
    const before = await page.evaluate(() => Number(document.body.dataset.runs ?? "0"));
    await page.click("#convert");
    await page.waitForFunction((n) => Number(document.body.dataset.runs ?? "0") > n &&
      !document.querySelector("#convert").disabled, { timeout: 120000 }, before);
    runs = await page.evaluate(() => Number(document.body.dataset.runs));
    return page.evaluate(async () => {
      const { status, errors } = window.ruleshift.result;
      const blob = await window.ruleshift.result.output();
      const digest = await crypto.subtle.digest("SHA-256", await blob.arrayBuffer());
      return {
        status,
        errors,
        sha: [...new Uint8Array(digest)].map((b) => b.toString(16).padStart(2, "0")).join(""),
        shownErrors: document.querySelector("#errors").textContent,
        statusLine: document.querySelector("#status").textContent,
        marker: document.querySelector("#marker").hidden ? null : document.querySelector("#marker").textContent,
        selection: window.ruleshift.selection(),
        underlined: [...document.querySelectorAll("#input .cm-lintRange-error")].map((e) => e.textContent).join(""),
      };
    });
  };

  // Where the result's editor stands before any result, for the first one
  // not to move it.
  const outputTop = () => page.evaluate(() => document.querySelector("#output").getBoundingClientRect().top + window.scrollY);
  const topBefore = await outputTop();

  // The example, loaded by its button, converts without Convert.
  await page.click("#example");
  await firstResult(page);
  const example = await page.evaluate(() => window.ruleshift.documentText());
  const byItself = await page.evaluate(async () => {
    const digest = await crypto.subtle.digest("SHA-256", await (await window.ruleshift.result.output()).arrayBuffer());
    return [...new Uint8Array(digest)].map((b) => b.toString(16).padStart(2, "0")).join("");
  });
  let want = nativeRun(example);
  check("the example converts on its button alone", example.includes("assertions") && byItself === sha(want.out));
  const topAfter = await outputTop();
  check("the first result does not move the result's editor", topAfter === topBefore, `${topBefore} to ${topAfter}`);
  let got = await convert(example);
  check("the example converts", got.status === 0 && got.sha === sha(want.out), JSON.stringify(got));

  // A misspelled key: the program takes it with status 0, and the page marks
  // it as the schemas see it, with the field meant; a hint for what the
  // complete schema adds. Neither changes the verdict.
  const misspelled = '{"assertions":[{"check":{"objectID":"x","object_type":"t","relation":"r","subject_type":"u",' +
    '"subject_id":"s"}},{"check":{"objectId":"y"},"expected":true}]}';
  got = await convert(misspelled);
  await page.waitForFunction(() => Number(document.body.dataset.notes ?? "0") > 0, { timeout: 120000 });
  const marked = await page.evaluate(() => ({
    notes: [...document.querySelectorAll("#notes-list li")].map((li) => `${li.className}: ${li.textContent}`),
    underlined: [...document.querySelectorAll("#input .cm-lintRange-warning")].map((e) => e.textContent),
  }));
  want = nativeRun(misspelled);
  check("a misspelled key is marked while the status stays 0",
    got.status === 0 && got.sha === sha(want.out) &&
      marked.notes[0] === "warning: Line 1: ignored: not a field of CheckRequest; did you mean `objectId`?" &&
      marked.notes.includes("info: Line 1: an assertion without `expected`: it expects false") &&
      marked.notes.includes("info: Line 1: a check without `relation`") &&
      marked.underlined.includes('"objectID"'), JSON.stringify(marked));

  // A bad document: the message as the program prints it, the status, and
  // the position marked.
  const bad = '{"assertions": [\n  {"check": {"object_type": "doc",\n    "object_id": 5}}\n]}';
  got = await convert(bad);
  want = nativeRun(bad);
  check("a bad document fails with status 1", got.status === 1 && got.statusLine.startsWith("Exit status 1"),
    got.statusLine);
  check("its message is the program's", got.errors === want.err && got.shownErrors === want.err,
    `${JSON.stringify(got.errors)} vs ${JSON.stringify(want.err)}`);
  const [, line, column] = /\(line (\d+):(\d+)\)/.exec(want.err) ?? [];
  const offset = bad.split("\n").slice(0, line - 1).reduce((n, l) => n + l.length + 1, 0) + Number(column) - 1;
  check("its position is marked", got.marker !== null && got.marker.startsWith(`Line ${line}, column ${column}`) &&
    got.selection[0] === offset, JSON.stringify([got.marker, got.selection, offset]));
  check("its position is underlined", got.underlined === "5", JSON.stringify(got.underlined));

  // Typing converts a small document a moment after the last key, without
  // Convert.
  await page.evaluate(() => window.ruleshift.setDocument(""));
  await page.click("#input .cm-content");
  await page.keyboard.type('{"assertions": [{"expected": true}]}');
  runs += 1;
  await page.waitForFunction((n) => document.body.dataset.runs === String(n), { timeout: 120000 }, runs);
  const typed = await page.evaluate(() => [window.ruleshift.result.status, window.ruleshift.outputText()]);
  want = nativeRun('{"assertions": [{"expected": true}]}');
  check("typing converts as you type", typed[0] === 0 && typed[1] === want.out.toString(), JSON.stringify(typed));

  // A pasted document whose result outgrows the output the worker has so
  // far (the example's): the whole result is still the program's bytes.
  const pasted = JSON.stringify({
    assertions: Array.from({ length: 3000 }, (_, i) => ({
      check: { object_type: "doc", object_id: `d${i}`, relation: "read", subject_type: "user", subject_id: `u${i}` },
      expected: i % 2 === 0,
    })),
  });
  got = await convert(pasted);
  want = nativeRun(pasted);
  check("a result bigger than the worker's first output converts", got.status === 0 && got.sha === sha(want.out) &&
    want.out.length > 1 << 20, JSON.stringify([got, want.out.length]));

  // The position counts characters: a two-byte one and one past U+FFFF (two
  // UTF-16 units) before the error.
  for (const [what, before] of [["é", "\u00e9"], ["an emoji", "\u{1F600}"], ["both", "\u00e9x\u{1F600}\u{1F600}"]]) {
    const text = `{"assertions": [{"check": {"object_id": "${before}", "object_type": 5}}]}`;
    got = await convert(text);
    want = nativeRun(text);
    const unit = text.indexOf("5}");
    check(`the position after ${what} is marked`, got.errors === want.err && got.selection[0] === unit &&
      got.selection[1] === unit + 1, JSON.stringify([want.err, got.selection, unit]));
  }

  // The buttons that do not apply now are not shown.
  const shown = await page.evaluate(() =>
    ["#edit", "#goto"].filter((id) => getComputedStyle(document.querySelector(id)).display !== "none"));
  check("buttons that do not apply are hidden", shown.length === 0 || (shown.length === 1 && shown[0] === "#goto"),
    JSON.stringify(shown));

  // Opened files convert from their bytes, as the program reads them.
  const folderOfFiles = fs.mkdtempSync("/tmp/ruleshift-page-test-");
  const files = [
    ["latin1.json", Buffer.from('{"assertions": [{"check": {"object_id": "caf\xe9"}}]}', "latin1")],
    ["bom.json", Buffer.concat([Buffer.from([0xef, 0xbb, 0xbf]), fs.readFileSync(`${folder}/example.json`)])],
    ["crlf.json", Buffer.from('{"assertions": [\r\n {"check": {"object_id": "a"}},\r\n {"check": 5}]}')],
  ];
  for (const [name, bytes] of files) {
    fs.writeFileSync(`${folderOfFiles}/${name}`, bytes);
    await (await page.$("#file")).uploadFile(`${folderOfFiles}/${name}`);
    await page.waitForFunction((n) => document.querySelector("#file-name").textContent.includes(n), {}, name);
    got = await convert(null);
    want = nativeRun(bytes);
    check(`${name} converts as the program converts it`, got.status === want.status && got.errors === want.err &&
      (want.status !== 0 || got.sha === sha(want.out)), JSON.stringify([got.status, got.errors, want.err]));
    if (name === "bom.json") {
      // The program stops at the mark itself, which the box shows and marks.
      check("the byte-order mark is marked where the program stops",
        want.err.includes("(line 1:1)") && JSON.stringify(got.selection) === "[0,1]", JSON.stringify([want.err, got.selection]));
    }
  }
  // A document that deflates to more than an address should hold is left
  // out of it, and the page says so.
  const noise = `{"assertions":[{"check":{"object_id":"${
    Array.from({ length: 3000 }, (_, i) => createHash("sha256").update(String(i)).digest("base64")).join("")}"}}]}`;
  fs.writeFileSync(`${folderOfFiles}/noise.json`, noise);
  await (await page.$("#file")).uploadFile(`${folderOfFiles}/noise.json`);
  await page.waitForFunction(() => document.querySelector("#link-note").textContent.includes("too big for the address"),
    { timeout: 120000 });
  const unlinked = await page.evaluate(() => [location.hash, document.querySelector("#link-note").textContent]);
  check("a document too big for an address is left out of it, and the page says so",
    unlinked[0] === "" && /\(\d+ KB compressed, more than 64 KB\)/.test(unlinked[1]), JSON.stringify(unlinked));
  fs.rmSync(folderOfFiles, { recursive: true });

  // A small opened file converts by itself, and again a moment after an
  // option changes: the result always matches the options on screen.
  await (await page.$("#file")).uploadFile(`${folder}/example.json`);
  await page.waitForFunction((n) => Number(document.body.dataset.runs) > n && window.ruleshift.result?.status === 0,
    { timeout: 120000 }, runs);
  // Its name shows once (the chooser's own text is out of sight).
  const named = await page.evaluate(() => [document.querySelector("#file-name").textContent,
    document.querySelector("#file").getBoundingClientRect().width]);
  check("an opened file's name shows once", named[0].startsWith("example.json (") && named[1] <= 1, JSON.stringify(named));
  await page.select("[name=identity-type]", "jwt");
  // Selected whole to be typed over (a triple click selects nothing in
  // Firefox's text fields here).
  await page.$eval("[name=policy-name]", (element) => {
    element.focus();
    element.select();
  });
  await page.keyboard.type("other-policy");
  await page.waitForFunction(() => !document.querySelector("#convert").disabled &&
    window.ruleshift.outputText().includes('"type": "IDENTITY_TYPE_JWT"') &&
    window.ruleshift.outputText().includes('"name": "other-policy"'), { timeout: 120000 });
  const reconverted = await page.evaluate(async () => {
    const digest = await crypto.subtle.digest("SHA-256", await (await window.ruleshift.result.output()).arrayBuffer());
    return [...new Uint8Array(digest)].map((b) => b.toString(16).padStart(2, "0")).join("");
  });
  want = nativeRun(fs.readFileSync(`${folder}/example.json`), ["--identity-type=jwt", "--policy-name=other-policy"]);
  check("an option changed after a file was opened converts again", reconverted === sha(want.out), reconverted);
  // Typing in it makes the text the editor's own: the file's name goes.
  await page.click("#input .cm-content");
  await page.keyboard.press("End");
  await page.keyboard.type(" ");
  await page.waitForFunction(() => document.querySelector("#file-name").textContent === "", { timeout: 120000 });
  check("an edit leaves the opened file, whose name goes", true);
  await page.waitForFunction(() => !document.querySelector("#convert").disabled, { timeout: 120000 });
  runs = Number(await page.evaluate(() => document.body.dataset.runs));

  // 20,000 assertions, with every option changed.
  const assertions = [];
  for (let i = 0; i < 20000; i++) {
    assertions.push({
      check: { object_type: "doc", object_id: `d${i}`, relation: i % 2 ? "read" : "write", subject_type: "user",
        subject_id: `user-${i}@example.com & <b>\u00e9</b>` },
      expected: i % 3 === 0,
    });
  }
  const big = JSON.stringify({ assertions }, null, 1);
  const folderOfBig = fs.mkdtempSync("/tmp/ruleshift-page-test-");
  const bigFile = `${folderOfBig}/big.json`;
  fs.writeFileSync(bigFile, big);
  await (await page.$("#file")).uploadFile(bigFile);
  await page.waitForFunction(() => document.querySelector("#file-name").textContent.includes("big.json"));
  const options = { "policy-name": "p<&>", "policy-path": "a.b", "policy-rule": "r\u00e9", "identity-type": "jwt" };
  got = await convert(null, options);
  want = nativeRun(big, Object.entries(options).map(([k, v]) => `--${k}=${v}`));
  check("an opened 20,000-assertion file converts", got.status === 0 && got.sha === sha(want.out), JSON.stringify(got));
  await page.waitForFunction(() => document.querySelector("#link-note").textContent.startsWith("The opened file is too big"),
    { timeout: 120000 });
  const previewSaid = await page.evaluate(() => [document.querySelector("#preview-note").hidden,
    document.querySelector("#preview-note").textContent.replace(/\s+/g, " "), location.hash]);
  check("a big file's preview says it is one, and the address leaves it out", !previewSaid[0] &&
    previewSaid[1] === "A read-only preview of its start: it converts whole." && previewSaid[2] === "",
  JSON.stringify(previewSaid));
  // Its result again while the output stands off the screen, below the
  // document in this narrow window: the view draws the lines that could come
  // into sight, not every line it holds.
  const drawing = await page.evaluate(async (n) => {
    window.scrollTo(0, 0);
    document.querySelector("#convert").click();
    while (document.body.dataset.runs !== String(n)) {
      await new Promise((resolve) => setTimeout(resolve, 10));
    }
    return {
      offScreen: document.querySelector("#output").getBoundingClientRect().top >= window.innerHeight,
      drawn: document.querySelectorAll("#output .cm-line").length,
      lines: window.ruleshift.outputText().split("\n").length,
    };
  }, ++runs);
  check("a big result off the screen is drawn only where it can be seen",
    drawing.offScreen && drawing.drawn < drawing.lines / 2, JSON.stringify(drawing));
  // An option changed for a file too big to convert as one types: the
  // result no longer matches, and says so until Convert is pressed.
  await page.$eval("[name=policy-name]", (element) => {
    element.focus();
    element.select();
  });
  await page.keyboard.type("changed");
  const stale = await page.evaluate(() => ({
    greyed: document.querySelector(".result").classList.contains("stale"),
    copy: document.querySelector("#copy").disabled,
    download: document.querySelector("#download").disabled,
    note: document.querySelector("#output-note").textContent,
  }));
  check("an option changed for a big file marks the result", stale.greyed && stale.copy && stale.download &&
    stale.note === "Options changed: press Convert", JSON.stringify(stale));
  fs.rmSync(folderOfBig, { recursive: true });

  // The example again, after the bigger run, with the default options.
  await page.click("#example");
  await page.waitForFunction(() => document.querySelector("#file-name").textContent === "example.json");
  const defaults = { "policy-name": "policy-rebac", "policy-path": "rebac.check", "policy-rule": "allowed",
    "identity-type": "sub" };
  got = await convert(null, defaults);
  want = nativeRun(example);
  check("the example converts after a bigger run", got.status === 0 && got.sha === sha(want.out), JSON.stringify(got));

  // Copy where the clipboard is missing (plain HTTP on a host name).
  const noClipboard = await browser.newPage();
  await noClipboard.evaluateOnNewDocument(() => Object.defineProperty(navigator, "clipboard", { value: undefined }));
  await noClipboard.goto(url);
  await noClipboard.click("#example");
  await noClipboard.waitForFunction(() => document.body.dataset.runs === "1", { timeout: 120000 });
  await noClipboard.click("#copy");
  const note = await noClipboard.$eval("#output-note", (element) => element.textContent);
  check("Copy without a clipboard says so", note === "Copy needs HTTPS; use Download.", note);
  const version = await noClipboard.$eval("#version", (element) => element.textContent);
  check("the module's version is shown", version.startsWith("0.0.0") || /^\d/.test(version), version);
  await noClipboard.close();

  // An example of the picker: a value of the wrong kind fails, marked.
  const picker = await browser.newPage();
  await picker.goto(url);
  await pickExample(picker, "A value of the wrong kind");
  await firstResult(picker);
  const wrongKind = await picker.evaluate(() => ({
    text: window.ruleshift.documentText(), status: window.ruleshift.result.status, errors: window.ruleshift.result.errors,
    name: document.querySelector("#file-name").textContent,
    underlined: [...document.querySelectorAll("#input .cm-lintRange-error")].map((e) => e.textContent).join(""),
  }));
  const wrongWant = nativeRun(wrongKind.text);
  check("an example of the picker converts as the program converts it", wrongKind.status === 1 &&
    wrongKind.errors === wrongWant.err && wrongKind.underlined !== "" && wrongKind.name === "wrong-kind.json",
  JSON.stringify(wrongKind));

  // The address carries the document and the options: a fresh browser
  // context opened on it restores and converts them, and a reload keeps them.
  await pickExample(picker, "A misspelled key");
  await picker.$eval("[name=policy-path]", (element) => {
    element.value = "acme.check";
    element.dispatchEvent(new Event("input", { bubbles: true }));
  });
  // Once the address holds what the page shows.
  await picker.waitForFunction(async () => {
    const state = await (await import("./link.js")).stateOf(location.hash);
    return state?.options["policy-path"] === "acme.check" && state.document === window.ruleshift.documentText() &&
      state.document.includes("objectID") && document.querySelector("#link-note").textContent.includes("never sends to a server");
  }, { timeout: 120000, polling: 100 });
  const shared = await picker.evaluate(() => ({ address: location.href, text: window.ruleshift.documentText() }));
  await picker.close();
  const fresh = await browser.createBrowserContext();
  try {
    const restored = await fresh.newPage();
    await restored.goto(shared.address);
    const restoredRun = async () => {
      await firstResult(restored);
      return restored.evaluate(async () => {
        const blob = await window.ruleshift.result.output();
        return { text: window.ruleshift.documentText(), path: document.querySelector("[name=policy-path]").value,
          out: await blob.text(), status: window.ruleshift.result.status };
      });
    };
    const linkWant = nativeRun(shared.text, ["--policy-path=acme.check"]).out.toString();
    let back = await restoredRun();
    check("a link restores its document and options in a fresh browser context and converts them",
      back.text === shared.text && back.path === "acme.check" && back.status === 0 && back.out === linkWant,
      JSON.stringify({ ...back, out: back.out.slice(0, 80) }));
    await restored.reload();
    back = await restoredRun();
    check("a reload keeps the document and the options", back.text === shared.text && back.path === "acme.check" &&
      back.out === linkWant, JSON.stringify({ ...back, out: back.out.slice(0, 80) }));
  } finally {
    await fresh.close();
  }

  // Both palettes: the page and both editors dark under a dark system
  // setting, and in each theme axe finds nothing serious or critical (text
  // contrast among its rules), with a document, its result and schema notes
  // on the page.
  const axe = fs.readFileSync(createRequire(import.meta.url).resolve("axe-core/axe.min.js"), "utf8");
  // A page in `theme`: Chromium emulates the setting; Firefox, which cannot
  // through WebDriver BiDi, runs as a browser of its own set to the theme.
  const themedPage = async (theme) => {
    if (browserName !== "firefox") {
      const themed = await browser.newPage();
      await themed.emulateMediaFeatures([{ name: "prefers-color-scheme", value: theme }]);
      return { themed, done: () => themed.close() };
    }
    const own = await firefox({ "layout.css.prefers-color-scheme.content-override": theme === "dark" ? 0 : 1 });
    return { themed: await own.newPage(), done: () => own.close() };
  };
  for (const theme of ["light", "dark"]) {
    const { themed, done } = await themedPage(theme);
    await themed.goto(url);
    await pickExample(themed, "A misspelled key");
    await themed.waitForFunction(() => document.body.dataset.runs === "1" && Number(document.body.dataset.notes ?? "0") > 0,
      { timeout: 120000 });
    await themed.evaluate(axe);
    const seen = await themed.evaluate(async () => {
      // The relative luminance of a computed colour.
      const luminance = (color) => {
        const [r, g, b] = color.match(/[\d.]+/g).slice(0, 3).map((v) => {
          const c = Number(v) / 255;
          return c <= 0.03928 ? c / 12.92 : ((c + 0.055) / 1.055) ** 2.4;
        });
        return 0.2126 * r + 0.7152 * g + 0.0722 * b;
      };
      const results = await window.axe.run(document, { resultTypes: ["violations"] });
      return {
        page: luminance(getComputedStyle(document.documentElement).backgroundColor),
        editors: [...document.querySelectorAll(".cm-editor")].map((e) => luminance(getComputedStyle(e).backgroundColor)),
        serious: results.violations.filter((v) => v.impact === "serious" || v.impact === "critical")
          .map((v) => `${v.id}: ${v.nodes.map((n) => n.target.join(" ")).join(", ")}`),
      };
    });
    await done();
    const dark = theme === "dark";
    check(`the ${theme} theme colours the page and both editors`, seen.editors.length === 2 &&
      [seen.page, ...seen.editors].every((l) => (dark ? l < 0.05 : l > 0.8)), JSON.stringify(seen));
    check(`axe finds nothing serious or critical in the ${theme} theme`, seen.serious.length === 0, JSON.stringify(seen.serious));
  }

  // On a touch screen, where there is no Ctrl+Enter to press, the page does
  // not offer it (Firefox as a browser whose pointer is coarse).
  const touch = browserName === "firefox" ? await firefox({ "ui.primaryPointerCapabilities": 1 }) : null;
  try {
    const phone = await (touch ?? browser).newPage();
    if (touch === null) {
      await phone.emulate(KnownDevices["iPhone 13"]);
    }
    await phone.goto(url);
    const keys = await phone.evaluate(() => [matchMedia("(pointer: coarse)").matches,
      getComputedStyle(document.querySelector(".keys")).display]);
    check("on a touch screen Ctrl+Enter is not offered", keys[0] && keys[1] === "none", JSON.stringify(keys));
    await phone.close();
  } finally {
    await touch?.close();
  }

  // Offline: once the service worker holds the page's files, a reload after
  // the server has gone shows the page, which converts; the page refused
  // nothing under its policy, and it has a manifest to be installed by.
  const offlineServer = await serve(folder);
  const offlineContext = await browser.createBrowserContext();
  try {
    const offline = await offlineContext.newPage();
    await offline.goto(offlineServer.url);
    await offline.evaluate(async () => {
      await navigator.serviceWorker.ready;
    });
    offlineServer.server.closeAllConnections();
    await new Promise((resolve) => offlineServer.server.close(resolve));
    await offline.reload();
    await offline.click("#example");
    await firstResult(offline);
    const away = await offline.evaluate(async () => ({
      status: window.ruleshift.result.status,
      out: await (await window.ruleshift.result.output()).text(),
      controlled: navigator.serviceWorker.controller !== null,
      manifest: (await (await fetch(document.querySelector("link[rel=manifest]").href)).json()).name,
      refused: window.ruleshiftRefused,
    }));
    check("with the server gone, a reload shows the page, which converts", away.controlled && away.status === 0 &&
      away.out === want.out.toString() && away.manifest.startsWith("ruleshift"), JSON.stringify({ ...away, out: away.out.length }));
    check("the page's policy refused nothing", away.refused.length === 0, JSON.stringify(away.refused));
  } finally {
    await offlineContext.close();
  }

  // An example the server does not have: its 404 page is no document, and
  // the failure is shown.
  // (In a browser context of its own, as the next: another context's pages
  // would be the service worker's, which answers from its cache.)
  const noExampleContext = await browser.createBrowserContext();
  const noExample = await noExampleContext.newPage();
  await noExample.setRequestInterception(true);
  noExample.on("request", (request) =>
    request.url().endsWith("/example.json")
      ? request.respond({ status: 404, contentType: "text/html", body: "<h1>Not Found</h1>" })
      : request.continue());
  await noExample.goto(url);
  await noExample.click("#example");
  await noExample.waitForFunction(() => document.querySelector("#status").textContent !== "", { timeout: 120000 });
  const missing = await noExample.evaluate(() => [document.querySelector("#status").textContent,
    window.ruleshift.documentText(), document.body.dataset.runs ?? "0"]);
  check("a failed example fetch is shown as a failure",
    missing[0].startsWith("The example could not be loaded: the server answered 404") && !missing[1].includes("Not Found") &&
      missing[2] === "0", JSON.stringify(missing));
  await noExampleContext.close();

  // A worker that cannot load: the failure is shown, not "Converting…".
  const noWorkerContext = await browser.createBrowserContext();
  const noWorker = await noWorkerContext.newPage();
  await noWorker.setRequestInterception(true);
  noWorker.on("request", (request) => (request.url().endsWith("/worker.js") ? request.abort() : request.continue()));
  await noWorker.goto(url);
  await noWorker.evaluate(() => window.ruleshift.setDocument("{}"));
  await noWorker.click("#convert");
  await noWorker.waitForFunction(() => document.body.dataset.runs === "1", { timeout: 120000 });
  const failed = await noWorker.$eval("#status", (element) => element.textContent);
  check("a worker that cannot load is reported", failed.startsWith("The converter could not be loaded"), failed);
  await noWorkerContext.close();

  // A worker that ends while idle, without a word (as a browser ends one
  // short of memory): the page says so, and a run fails at once with
  // Convert back rather than waiting for a reply that never comes.
  const idle = await browser.newPage();
  await idle.goto(url);
  await idle.waitForFunction(() => document.querySelector("#version").textContent !== "", { timeout: 120000 });
  await idle.evaluate(() => window.ruleshiftWorker.worker.terminate());
  await idle.waitForFunction(() => document.querySelector("#status").textContent.startsWith("The converter stopped"),
    { timeout: 120000 });
  await idle.evaluate(() => window.ruleshift.setDocument("{}"));
  await idle.click("#convert");
  await idle.waitForFunction(() => document.body.dataset.runs === "1", { timeout: 120000 });
  const ended = await idle.evaluate(() =>
    [document.querySelector("#status").textContent, document.querySelector("#convert").disabled]);
  check("a worker that ended is reported and Convert comes back", ended[0].startsWith("The converter stopped") &&
    ended[1] === false, JSON.stringify(ended));
  await idle.close();

  // Opened from the file system: no browser runs the page's modules from a
  // file with its default settings, and a message says how to serve it;
  // Convert never submits the form (which would reload and lose the text).
  const fromFile = await browser.newPage();
  await fromFile.goto(`file://${fs.realpathSync(folder)}/index.html`);
  const [started, serveShown, exampleOff] = await fromFile.evaluate(() =>
    [window.ruleshift !== undefined, getComputedStyle(document.querySelector("#serve")).display !== "none",
      document.querySelector("#example").disabled]);
  check("opened as a file, the page says how to serve it, and its example is off", !started && serveShown && exampleOff,
    JSON.stringify([started, serveShown, exampleOff]));
  await fromFile.evaluate(() => (document.body.dataset.kept = "kept"));
  await fromFile.$eval("#convert", (element) => {
    element.disabled = false;
    element.click();
  });
  await fromFile.$eval("#form", (element) => element.requestSubmit());
  const kept = await fromFile.evaluate(() => document.body.dataset.kept);
  check("opened as a file, Convert does not reload the page", kept === "kept", kept);
  await fromFile.close();
} finally {
  await browser.close();
  server.close();
}
process.exitCode = failures ? 1 : 0;
