// The first of the page's scripts, in its head: the converter's worker
// starts before anything else (a script after the style sheet would wait
// for it), so that the module compiles while the page loads; page.js takes
// it over, with what it said meanwhile. Opened as a file, browsers refuse
// the worker and page.js (a module) alike; this script still runs there, and
// says how to serve the page instead of looking ready.
try {
  const worker = new Worker("worker.js", { type: "module" });
  const early = { worker, messages: [], failed: false };
  worker.onmessage = ({ data }) => void early.messages.push(data);
  worker.onerror = (event) => {
    event.preventDefault();
    early.failed = true;
  };
  window.ruleshiftWorker = early;
} catch {
  // page.js starts one, and reports it when it cannot.
}

// What the page's policy refused, for those who script the page (its tests
// among them): it should never refuse anything.
window.ruleshiftRefused = [];
document.addEventListener("securitypolicyviolation", (event) =>
  window.ruleshiftRefused.push(`${event.effectiveDirective} ${event.blockedURI}`),
);

window.addEventListener("DOMContentLoaded", () => {
  // The form is never sent anywhere: Enter in a field must not reload the
  // page and lose the document.
  document.getElementById("form").addEventListener("submit", (event) => event.preventDefault());
  // Modules that load have run by now.
  if (location.protocol === "file:" && window.ruleshift === undefined) {
    document.getElementById("serve").hidden = false;
    document.getElementById("convert").disabled = true;
    document.getElementById("example").disabled = true;
  }
});

// Over HTTP(S) the page keeps its files for offline use (sw.js) and can be
// installed (manifest.webmanifest).
if (location.protocol !== "file:" && navigator.serviceWorker) {
  navigator.serviceWorker.register("sw.js").catch(() => {});
}
