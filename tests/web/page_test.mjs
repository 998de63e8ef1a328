// The page in Debian's headless Chromium, served from 127.0.0.1: it converts
// the example and an opened 20,000-assertion file to the native program's
// bytes, the example again after that bigger run (which leaves the memory the
// next run reuses full of its own data), and shows a bad document's message
// as the program prints it, with the position it names marked in the
// document.
//
//   node tests/web/page_test.mjs WEB-FOLDER NATIVE-PROGRAM
import { execFileSync } from "node:child_process";
import { createHash } from "node:crypto";
import fs from "node:fs";

import puppeteer from "puppeteer-core";

import { serve } from "./serve.mjs";

const [folder, native] = process.argv.slice(2);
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

const browser = await puppeteer.launch({
  executablePath: "/usr/bin/chromium",
  headless: true,
  args: ["--no-sandbox", "--disable-gpu"],
});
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
      await page.$eval("#input", (element, value) => (element.value = value), text);
    }
    for (const [name, value] of Object.entries(options)) {
      await page.$eval(`[name=${name}]`, (element, v) => (element.value = v), value);
    }
    await page.click("#convert");
    runs += 1;
    await page.waitForFunction((n) => document.body.dataset.runs === String(n), { timeout: 120000 }, runs);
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
        selection: [document.querySelector("#input").selectionStart, document.querySelector("#input").selectionEnd],
      };
    });
  };

  // The example, loaded by its button.
  await page.click("#example");
  await page.waitForFunction(() => document.querySelector("#input").value.includes("assertions"));
  const example = await page.$eval("#input", (element) => element.value);
  let got = await convert(example);
  let want = nativeRun(example);
  check("the example converts", got.status === 0 && got.sha === sha(want.out), JSON.stringify(got));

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
  fs.rmSync(folderOfBig, { recursive: true });

  // The example again, after the bigger run, with the default options.
  await page.click("#example");
  await page.waitForFunction(() => document.querySelector("#file-name").textContent === "example.json");
  const defaults = { "policy-name": "policy-rebac", "policy-path": "rebac.check", "policy-rule": "allowed",
    "identity-type": "sub" };
  got = await convert(null, defaults);
  want = nativeRun(example);
  check("the example converts after a bigger run", got.status === 0 && got.sha === sha(want.out), JSON.stringify(got));
} finally {
  await browser.close();
  server.close();
}
process.exitCode = failures ? 1 : 0;
