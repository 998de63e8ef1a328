// The web page's targets, measured in Debian's headless Chromium (not a
// test: the figures depend on the machine):
//   - the module's size, plain and gzipped (at most 1.5 MB and 400 KB),
//     and the whole page (module, editor, schema checker and the page's own
//     files) gzipped (at most 650 KB);
//   - a 100,000-assertion document converts in the page, from Convert to the
//     result shown, in at most 1.3x the native program's time on one core,
//     as the module has (medians of 10, each page run after a native one;
//     the page's first conversion of the opened file is shown apart, as it
//     is the one that meets the program's fresh memory);
//   - a 1 GB document: the whole wait, from Convert to the result shown
//     (the worker reading the file and readying memory included), at most
//     4x the native program's run on it on one core (its run on every core
//     is shown beside);
//   - the page shows the example's first result within 300 ms of load.
//
//   ./build.sh bench-web   (node web.mjs WEB-FOLDER NATIVE-PROGRAM, beside
//                           tests/web/serve.mjs and puppeteer-core)
import { execFileSync } from "node:child_process";
import fs from "node:fs";
import { gzipSync } from "node:zlib";

import puppeteer from "puppeteer-core";

import { assertion, writeChecks } from "./documents.mjs";
import { serve } from "./serve.mjs";

const [folder, built] = process.argv.slice(2);
const median = (values) => values.sort((a, b) => a - b)[Math.floor(values.length / 2)];

const module = fs.readFileSync(`${folder}/ruleshift.wasm`);
const size = module.length;
const gzipped = gzipSync(module, { level: 9 }).length;
const pageGzipped = fs
  .readdirSync(folder)
  .filter((name) => /\.(wasm|js|html|css)$/.test(name))
  .reduce((sum, name) => sum + gzipSync(fs.readFileSync(`${folder}/${name}`), { level: 9 }).length, 0);

const assertions = Array.from({ length: 100000 }, (_, i) => assertion(i));
const text = JSON.stringify({ assertions }, null, 1);
const work = fs.mkdtempSync("/tmp/ruleshift-web-bench-");
// The native program runs from a copy, as an installation writes it (see
// compare.sh: the linker's own file starts slower).
const native = `${work}/ruleshift`;
fs.copyFileSync(built, native);
fs.chmodSync(native, 0o755);
const input = `${work}/in.json`;
fs.writeFileSync(input, text);

// A document of 1 GB (10^9 bytes, under the page's 1 GiB), the same shape
// written compactly.
const bigInput = writeChecks(`${work}/big.json`, { most: 1e9 });

// The native program on one core, as the module runs (taskset: it reads and
// writes on every core the process may use), and on all of them.
const timed = (args) => {
  const started = performance.now();
  execFileSync(args[0], args.slice(1));
  return performance.now() - started;
};
const oneCore = (args) => ["taskset", "-c", "0", ...args];
// The one-core runs at 100,000 assertions alternate with the page's (below),
// so that both meet the machine in the same state.
const nativeTimes = [];
const nativeAllTimes = [];
const nativeRun = () => nativeTimes.push(timed(oneCore([native, "--input", input, "--output", "/dev/null"])));
for (let i = 0; i < 5; i++) {
  nativeAllTimes.push(timed([native, "--input", input, "--output", "/dev/null"]));
}

// Best of three each: the first run after the file was written is slower.
const best = (args) => Math.min(...[0, 1, 2].map(() => timed(args)));
const bigNativeMs = best(oneCore([native, "--input", bigInput, "--output", "/dev/null"]));
const bigNativeAllMs = best([native, "--input", bigInput, "--output", "/dev/null"]);

const { url, server } = await serve(folder);
const browser = await puppeteer.launch({ executablePath: "/usr/bin/chromium", headless: true,
  args: ["--no-sandbox", "--disable-gpu"] });
let firstResult;
const pageTimes = [];
const moduleTimes = [];
let bigPageMs;
let bigStatus;
try {
  const page = await browser.newPage();
  // Load, then the example as a user would: its button, then Convert. The
  // buttons are clicked from within the page, as the timed runs below are:
  // puppeteer's own click waits for the element to stand still over
  // several frames, which took it 450 ms in a fresh browser.
  await page.goto(url, { waitUntil: "domcontentloaded" });
  firstResult = await page.evaluate(async () => {
    const until = async (done) => {
      while (!done()) {
        await new Promise((resolve) => setTimeout(resolve, 5));
      }
    };
    await until(() => window.ruleshift !== undefined);
    // The example converts by itself once loaded.
    document.querySelector("#example").click();
    await until(() => document.body.dataset.runs === "1");
    return performance.now();
  });

  // A document of this size comes from a file.
  await (await page.$("#file")).uploadFile(input);
  await page.waitForFunction(() => document.querySelector("#file-name").textContent.includes("in.json"));
  // Eleven runs: the first, shown apart, as soon as the file is chosen;
  // then ten, each after a native one. A pause of 200 ms comes before each
  // native run, in which the worker clears the memory of the page's last
  // run (some 20 ms), so that the two do not overlap.
  for (let i = 0; i < 11; i++) {
    if (i > 0) {
      await new Promise((resolve) => setTimeout(resolve, 200));
      nativeRun();
    }
    // The run ends where the page marks it shown, seen as that change
    // happens (polling every 5 ms added up to 5 ms to a 40 ms run).
    const [pageMs, moduleMs] = await page.evaluate(async (n) => {
      let ended;
      const shown = new Promise((resolve) => {
        new MutationObserver((_, observer) => {
          if (document.body.dataset.runs === String(n)) {
            ended = performance.now();
            observer.disconnect();
            resolve();
          }
        }).observe(document.body, { attributes: true, attributeFilter: ["data-runs"] });
      });
      const started = performance.now();
      document.querySelector("#convert").click();
      await shown;
      return [ended - started, window.ruleshift.result.moduleMilliseconds];
    }, i + 2);
    pageTimes.push(pageMs);
    moduleTimes.push(moduleMs);
  }

  // The 1 GB document in a fresh page, as a user opening it would meet it.
  const bigPage = await browser.newPage();
  await bigPage.goto(url, { waitUntil: "domcontentloaded" });
  await bigPage.waitForFunction(() => window.ruleshift !== undefined);
  await (await bigPage.$("#file")).uploadFile(bigInput);
  await bigPage.waitForFunction(() => document.querySelector("#file-name").textContent.includes("big.json"));
  bigPageMs = await bigPage.evaluate(async () => {
    const started = performance.now();
    document.querySelector("#convert").click();
    while (document.body.dataset.runs !== "1") {
      await new Promise((resolve) => setTimeout(resolve, 20));
    }
    return performance.now() - started;
  });
  bigStatus = await bigPage.evaluate(() => window.ruleshift.result?.status ?? document.querySelector("#status").textContent);
} finally {
  await browser.close();
  server.close();
  fs.rmSync(work, { recursive: true, force: true });
}

const [firstPageMs, firstModuleMs] = [pageTimes.shift(), moduleTimes.shift()];
const nativeMs = median(nativeTimes);
const pageMs = median(pageTimes);
const moduleMs = median(moduleTimes);
const row = (what, value, target, ok) => console.log(`${what.padEnd(44)} ${value.padStart(12)}  target ${target}${ok ? "" : "  MISSED"}`);
row("module size", `${(size / 1e6).toFixed(2)} MB`, "<= 1.5 MB", size <= 1.5e6);
row("module size, gzipped", `${(gzipped / 1e3).toFixed(0)} KB`, "<= 400 KB", gzipped <= 400e3);
row("page, module, editor and checker, gzipped", `${(pageGzipped / 1e3).toFixed(0)} KB`, "<= 650 KB", pageGzipped <= 650e3);
row("100,000 assertions, native program, one core", `${nativeMs.toFixed(0)} ms`, "", true);
row("  and on every core", `${median(nativeAllTimes).toFixed(0)} ms`, "", true);
row("100,000 assertions, in the page (click to shown)", `${pageMs.toFixed(0)} ms`, `<= 1.3x native (${(pageMs / nativeMs).toFixed(2)}x)`, pageMs <= 1.3 * nativeMs);
row("100,000 assertions, the module's run alone", `${moduleMs.toFixed(0)} ms`, `(${(moduleMs / nativeMs).toFixed(2)}x)`, true);
row("  the first conversion of the file, page", `${firstPageMs.toFixed(0)} ms`, `(${(firstPageMs / nativeMs).toFixed(2)}x)`, true);
row("  the first conversion of the file, module", `${firstModuleMs.toFixed(0)} ms`, `(${(firstModuleMs / nativeMs).toFixed(2)}x)`, true);
row("1 GB, native program, one core", `${(bigNativeMs / 1000).toFixed(1)} s`, "", true);
row("  and on every core", `${(bigNativeAllMs / 1000).toFixed(1)} s`, `(the page: ${(bigPageMs / bigNativeAllMs).toFixed(2)}x)`, true);
row("1 GB, in the page (the whole wait)", `${(bigPageMs / 1000).toFixed(1)} s`, `<= 4x native (${(bigPageMs / bigNativeMs).toFixed(2)}x)`,
  bigPageMs <= 4 * bigNativeMs && bigStatus === 0);
if (bigStatus !== 0) {
  console.log(`  the 1 GB document did not convert in the page: ${bigStatus}`);
}
row("the example's first result after load", `${firstResult.toFixed(0)} ms`, "<= 300 ms", firstResult <= 300);
