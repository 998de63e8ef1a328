// Writes the page's schema checker: the strict and the complete JSON Schemas
// of the check document (as the build writes them from the schema files),
// compiled by ajv into plain functions, one for each message type, so that
// the page needs neither ajv nor the right to compile code; and, for the
// messages, the fields each message type has.
//
//   node tools/page-checker.mjs NODE_MODULES STRICT COMPLETE > checker-source.cjs
import fs from "node:fs";
import { createRequire } from "node:module";
import path from "node:path";

const [modules, strictFile, completeFile] = process.argv.slice(2);
const require = createRequire(path.join(path.resolve(modules), "ajv", "package.json"));
const { default: Ajv2020 } = require("./dist/2020.js");
const standaloneCode = require("./dist/standalone/index.js").default;

const strict = JSON.parse(fs.readFileSync(strictFile, "utf8"));
const complete = JSON.parse(fs.readFileSync(completeFile, "utf8"));
const ajv = new Ajv2020({ allErrors: true, code: { source: true }, strict: false });
ajv.addSchema(strict, "strict");
ajv.addSchema(complete, "complete");
// Each message type by its name: its fields, the type of each field that is
// a message, and of the items of each that is a list of them; `root` is the
// document's.
const defOf = (ref) => ref?.replace("#/$defs/", "");
const types = Object.fromEntries(
  Object.entries(strict.$defs).map(([name, schema]) => [
    name,
    {
      fields: Object.keys(schema.properties ?? {}),
      members: Object.fromEntries(
        Object.entries(schema.properties ?? {})
          .map(([field, member]) => [field, defOf(member.$ref ?? member.items?.$ref)])
          .filter(([, type]) => type !== undefined),
      ),
    },
  ]),
);
// A validator of each type in each schema, named strict_N and complete_N by
// the type's place in `types`: the page checks a document one message at a
// time, as ajv's errors of a whole big document cost it time that grows
// with their square.
const exported = {};
Object.keys(types).forEach((name, i) => {
  for (const kind of ["strict", "complete"]) {
    exported[`${kind}_${i}`] = `${kind}#/$defs/${name}`;
    types[name][kind] = `${kind}_${i}`;
  }
  types[name].lists = Object.entries(strict.$defs[name].properties ?? {})
    .filter(([, member]) => member.items?.$ref !== undefined)
    .map(([field]) => field);
});
const shape = { root: defOf(strict.$ref), types };
process.stdout.write(`${standaloneCode(ajv, exported)}\nmodule.exports.shape = ${JSON.stringify(shape)};\n`);
