/** What the program printed and its exit status. */
export interface Result {
  /** 0 when the document was written, 1 when the conversion failed. */
  status: number;
  /** The decision document, the program's bytes as text; empty on failure. */
  output: string;
  /** The program's failure line, without its line feed; empty on success. */
  error: string;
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
export function convertSync(document: string | Uint8Array, options?: Options): Result;
/** The same, compiling the module off the main thread the first time. */
export function convert(document: string | Uint8Array, options?: Options): Promise<Result>;
