// The document and the options in the page's address, after "#": the
// browser keeps the fragment through a reload and never sends it to a
// server, and an address copied anywhere brings them back. The state is
// JSON, deflated (CompressionStream "deflate-raw") and in base64url, behind
// a version mark:
//
//   #1.<base64url>     { document, options: { flag: value } }
//
// Browsers without CompressionStream keep nothing there.
const MARK = "1.";
// A document whose state deflates to more than this makes no useful address.
export const MOST_LINK_BYTES = 64 << 10;

async function through(stream, bytes) {
  return new Uint8Array(await new Response(new Blob([bytes]).stream().pipeThrough(stream)).arrayBuffer());
}

function base64url(bytes) {
  let binary = "";
  for (let i = 0; i < bytes.length; i += 0x8000) {
    binary += String.fromCharCode(...bytes.subarray(i, i + 0x8000));
  }
  return btoa(binary).replaceAll("+", "-").replaceAll("/", "_").replace(/=+$/, "");
}

function unbase64url(text) {
  const binary = atob(text.replaceAll("-", "+").replaceAll("_", "/"));
  return Uint8Array.from(binary, (c) => c.charCodeAt(0));
}

export const canLink = typeof CompressionStream === "function" && typeof DecompressionStream === "function";

// The fragment for `state`, or null when it would be bigger than
// MOST_LINK_BYTES; with `size`, the compressed size.
export async function fragmentOf(state) {
  const packed = await through(new CompressionStream("deflate-raw"), new TextEncoder().encode(JSON.stringify(state)));
  return { fragment: packed.length > MOST_LINK_BYTES ? null : `#${MARK}${base64url(packed)}`, size: packed.length };
}

// The state a fragment holds, or null when it holds none (or a broken one).
export async function stateOf(fragment) {
  if (!canLink || !fragment.startsWith(`#${MARK}`)) {
    return null;
  }
  try {
    const bytes = await through(new DecompressionStream("deflate-raw"), unbase64url(fragment.slice(1 + MARK.length)));
    const state = JSON.parse(new TextDecoder().decode(bytes));
    return typeof state?.document === "string" ? state : null;
  } catch {
    return null;
  }
}
