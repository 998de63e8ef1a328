/** What the program printed and its exit status. */
export interface Result {
  /** 0 when the document was written, 1 when the conversion failed. */
  readonly status: number;
  /** The decision document, the program's bytes as text (decoded when first read); empty on failure. */
  readonly output: string;
  /** The decision document as the program wrote it. */
  readonly outputBytes: Uint8Array;
  /** The program's failure line, without its line feed; empty on success. */
  readonly error: string;
}

/** The command line's options, each checked as the program checks its flag. */
export interface Options {
  policyName?: string;
  policyPath?: string;
  policyRule?: string;
  /** sub, jwt, manual or none */
  identityType?: string;
}

/** Converts a check document (text, as its UTF-8, or bytes) in this process. */
export function convertSync(document: string | Uint8Array | ArrayBuffer, options?: Options): Result;
/** The same, compiling the module off the main thread the first time. */
export function convert(document: string | Uint8Array | ArrayBuffer, options?: Options): Promise<Result>;
