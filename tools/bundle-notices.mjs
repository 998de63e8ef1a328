// Writes the notices of what esbuild bundled into the page's editor and its
// schema checker: each npm package a bundle took code from (as the bundle's
// metafile lists its inputs), with its version, its licence and its licence
// file's text.
//
//   node tools/bundle-notices.mjs METAFILE... > NOTICES
import fs from "node:fs";
import path from "node:path";

const packages = new Map();
for (const file of process.argv.slice(2)) {
  const meta = JSON.parse(fs.readFileSync(file, "utf8"));
  for (const input of Object.keys(meta.inputs)) {
    const found = /^(.*node_modules\/)((?:@[^/]+\/)?[^/]+)\//.exec(input);
    if (found) {
      packages.set(found[2], path.resolve(found[1] + found[2]));
    }
  }
}
const rule = "=".repeat(72);
const out = ["Third-party software in the page's editor (editor.js) and schema checker (checker.js)", ""];
out.push("They are bundled from these npm packages:", "");
const sorted = [...packages.entries()].sort(([a], [b]) => a.localeCompare(b));
for (const [name, folder] of sorted) {
  const manifest = JSON.parse(fs.readFileSync(path.join(folder, "package.json"), "utf8"));
  out.push(`  ${name.padEnd(36)} ${manifest.version.padEnd(12)} ${manifest.license}`);
}
for (const [name, folder] of sorted) {
  const manifest = JSON.parse(fs.readFileSync(path.join(folder, "package.json"), "utf8"));
  const licence = fs.readdirSync(folder).find((f) => /^(licen[cs]e|copying)(\.md|\.txt)?$/i.test(f));
  if (licence === undefined) {
    console.error(`bundle-notices: ${name} has no licence file`);
    process.exit(1);
  }
  out.push("", rule, `${name} ${manifest.version}`, rule, "", fs.readFileSync(path.join(folder, licence), "utf8").trimEnd());
}
process.stdout.write(`${out.join("\n")}\n`);
