// A program that uses nds-calc as its users write them, type-checked with
// tsc --strict against the declarations of the installed tarball. Every
// `@ts-expect-error` line must be an error: if the declarations grew loose
// (an option typed as string, a result field as any), tsc reports the
// directive as unused and the check fails.
import { AmountError, amountInWords, calculate, numberInWords, version } from "nds-calc";
import { optionWord, wordOptions } from "nds-calc";
import type {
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
} from "nds-calc";
import * as later from "nds-calc/init";

const options: Options = { direction: "net", rate: 20, rounding: "half-up", style: "contract", separator: "." };
const result: Result = calculate("1 000", options);
const gross: Amount = result.gross;
const rubles: bigint = gross.rubles + result.vat.rubles;
const kopecks: number = gross.kopecks;
const line: string = `${gross.number} ${gross.words} ${rubles} ${kopecks}`;

// The amount as a bigint of whole rubles and as a safe integer; the rate as
// a bigint; the rounding null is "auto".
calculate(2n ** 62n, { rate: 10n, rounding: null });
calculate(1180);

const direction: Direction = "gross";
const rounding: Rounding = "calculator";
const style: Style = "capital";
calculate("1180", { direction, rounding, style });

const words: string = amountInWords(1180n, 50, { style: "plain", separator: "," }) + numberInWords(-5);

// The words of another currency and case, with the kopecks in words; the
// case also in Russian.
const currency: Currency = "USD";
const grammaticalCase: Case = "genitive";
const fraction: Fraction = "words";
const contract: WordsOptions = { style: "contract", currency, case: grammaticalCase, fraction };
const declined: string =
    amountInWords(1180n, 5, contract) + calculate("1180", { ...contract, rate: 20 }).vat.words +
    amountInWords(1n, 0, { currency: "RUR", case: "творительный" });
const offered: readonly WordOption[] = wordOptions();
const firstName: "direction" | "rounding" | "style" | "currency" | "case" | "fraction" = offered[0].name;
const code: string | undefined = optionWord("currency", " usd ");
const release: string = version;

// The kind is a closed union: a switch over it needs no default.
function explain(kind: Kind): string {
    switch (kind) {
        case "empty":
            return "type an amount";
        case "bad_format":
            return "not a number";
        case "invalid_op":
        case "overflow":
            return "too large";
    }
}

export function tryAmount(text: string): string {
    try {
        return calculate(text).gross.words;
    } catch (error) {
        if (error instanceof AmountError) {
            const message: string = error.message;
            return `${explain(error.kind)}: ${message}`;
        }
        throw error;
    }
}

// @ts-expect-error: no such direction
calculate("1180", { direction: "brutto" });
// @ts-expect-error: the rounding is a word, not a number
calculate("1180", { rounding: 1 });
// @ts-expect-error: no such option
calculate("1180", { gender: "feminine" });
// @ts-expect-error: no such currency code
calculate("1180", { currency: "XYZ" });
// @ts-expect-error: the case is a word, not a number
amountInWords(1n, 0, { case: 1 });
// @ts-expect-error: the kopecks are digits or words
amountInWords(1n, 0, { fraction: "letters" });
// @ts-expect-error: optionWord names a words option
optionWord("rate", "18");
// @ts-expect-error: the rate is a number, not a text
calculate("1180", { rate: "18" });
// @ts-expect-error: an amount is a text, a bigint or a number, not a Date
calculate(new Date());
// @ts-expect-error: rubles are a bigint, not a number
const lost: number = result.gross.rubles;
// @ts-expect-error: the kind is one of four words
const unknownKind: Kind = "bad_input";
// @ts-expect-error: amountInWords has no direction
amountInWords(1n, 0, { direction: "gross" });
// @ts-expect-error: the result is read-only
result.gross.number = "0,00";

// nds-calc/init: the same functions after a promise; its version may not be
// there yet.
export async function inWorker(text: string): Promise<string> {
    const settled: Promise<void> = later.init();
    await settled;
    const error: typeof AmountError = later.AmountError;
    // @ts-expect-error: undefined until init() has settled
    const early: string = later.version;
    return `${later.calculate(text, options).vat.words} ${error.name} ${early}`;
}
// @ts-expect-error: the main entry is ready on import and has no init
import("nds-calc").then((main) => main.init());

export const used = [line, words, release, lost, unknownKind, declined, firstName, code];
