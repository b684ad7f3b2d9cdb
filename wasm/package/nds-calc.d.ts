// The package's main entry: the functions of nds-calc/init, ready when the
// import resolves. ESM only: it is loaded by import, never by require().
export { AmountError, amountInWords, calculate, numberInWords, optionWord, wordOptions } from "./init.js";
export type {
    Amount,
    Case,
    Currency,
    Direction,
    Fraction,
    Kind,
    Options,
    Result,
    Rounding,
    Style,
    WordOption,
    WordsOptions,
} from "./init.js";

/** The version of the library, "1.0.2.1". */
export const version: string;
