// The package's main entry: the functions of nds-calc/init, ready when the
// import resolves. ESM only: it is loaded by import, never by require().
export { AmountError, amountInWords, calculate, numberInWords } from "./init.js";
export type { Amount, Direction, Kind, Options, Result, Rounding, Style, WordsOptions } from "./init.js";

/** The version of the library, "1.0.2.1". */
export const version: string;
