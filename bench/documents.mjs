// The benchmarks' documents for the scripts under node: the shape of
// bench/generate.h's, ids like user-N@example.com.
import fs from "node:fs";

export const assertion = (i) => ({
  check: { object_type: "document", object_id: `doc-${i}`, relation: "can_read", subject_type: "user",
    subject_id: `user-${i}@example.com` },
  expected: i % 2 === 0,
});

// Writes `file`: `count` assertions written compactly, or as many as fit in
// `most` bytes, a million at a time. Yields `file`.
export function writeChecks(file, { count = Infinity, most = Infinity }) {
  const fd = fs.openSync(file, "w");
  let written = fs.writeSync(fd, '{"assertions":[');
  for (let i = 0, full = false; i < count && !full; ) {
    const batch = [];
    let size = 0;
    for (; batch.length < 1000000 && i < count; i++) {
      const next = `${i === 0 ? "" : ","}${JSON.stringify(assertion(i))}`;
      if (written + size + next.length + 2 > most) {
        full = true;
        break;
      }
      batch.push(next);
      size += next.length;
    }
    written += fs.writeSync(fd, batch.join(""));
  }
  fs.writeSync(fd, "]}");
  fs.closeSync(fd);
  return file;
}
