// nds-calc/init: the functions of nds-calc, usable once the promise of
// init() has settled; before that each throws an Error. ESM only, with no
// top-level await: for module workers and service workers.
/** Why a text is no amount. */
export type Kind = "empty" | "bad_format" | "invalid_op" | "overflow";
/** Which amount the text is: the gross amount (with VAT) or the net one. */
export type Direction = "gross" | "net";
/**
 * "calculator": the calculator window's binary arithmetic; "half-up": exact
 * decimal rounding, halves away from zero; "auto" (or null): calculator at
 * 18 %, half-up at every other rate.
 */
export type Rounding = "auto" | "calculator" | "half-up";
/** "одна тысяча …", "Одна тысяча …" or "1 180,00 (Одна тысяча …) рублей 00 копеек". */
export type Style = "plain" | "capital" | "contract";
/**
 * The currency of the words, by its ISO 4217 code; "RUR", the ruble's code
 * before 1998, is "RUB". Each has a minor unit of 1/100.
 */
export type Currency =
    | "RUB"
    | "USD"
    | "EUR"
    | "CNY"
    | "BYN"
    | "KZT"
    | "UAH"
    | "GBP"
    | "CHF"
    | "TRY"
    | "INR"
    | "AMD"
    | "AED"
    | "RUR";
/**
 * The grammatical case of the words, every word declining: "genitive" is
 * "ста двадцати пяти тысяч восьмисот одного рубля 50 копеек". The
 * accusative is that of an inanimate noun ("одну тысячу").
 */
export type Case =
    | "nominative"
    | "genitive"
    | "dative"
    | "accusative"
    | "instrumental"
    | "prepositional"
    | "именительный"
    | "родительный"
    | "дательный"
    | "винительный"
    | "творительный"
    | "предложный";
/** The kopecks as digits, "05 копеек", or as words, "пять копеек". */
export type Fraction = "digits" | "words";

export interface Amount {
    /** The figures: rubles, the separator, two kopeck digits ("1180,00"). */
    readonly number: string;
    /** The words line: "одна тысяча сто восемьдесят рублей 00 копеек". */
    readonly words: string;
    /** Whole rubles, with the sign of a negative amount. */
    readonly rubles: bigint;
    /** -99 ... 99, with the sign of a negative amount. */
    readonly kopecks: number;
}

export interface Result {
    /** Including VAT. */
    readonly gross: Amount;
    /** Without VAT. */
    readonly net: Amount;
    readonly vat: Amount;
}

/**
 * The words options. The types name the words; at run time a word is also
 * taken in any case and with spaces around it ("usd", " Genitive "), as the
 * library reads it, and any other text is a RangeError naming the words.
 */
export interface WordsOptions {
    /** Default "plain". */
    style?: Style;
    /** Default "RUB". */
    currency?: Currency;
    /** Default "nominative". */
    case?: Case;
    /** Default "digits". */
    fraction?: Fraction;
    /** The decimal separator of the figures, one ASCII character; default ",". */
    separator?: string;
}

export interface Options extends WordsOptions {
    /** Default "gross". */
    direction?: Direction;
    /** A whole percent from 0 to 100; default 18. */
    rate?: number | bigint;
    /** Default "auto"; null is "auto". */
    rounding?: Rounding | null;
}

/** An amount that is no amount: the calculator's message and its kind. */
export class AmountError extends Error {
    readonly kind: Kind;
    constructor(message: string, kind: Kind);
}

/**
 * Compiles and instantiates the embedded WebAssembly module, once; every call
 * returns the same promise.
 */
export function init(): Promise<void>;

/** The version of the library, "1.0.2.1"; undefined until init() has settled. */
export let version: string | undefined;

/**
 * The gross amount, the net amount and the VAT of an amount: a text as typed
 * into the calculator ("1180", "1 180,50"), a bigint of whole rubles or a
 * safe integer. A fraction as a number is a TypeError: it has already lost
 * its kopecks. Throws AmountError for a text that is no amount.
 */
export function calculate(amount: string | bigint | number, options?: Options): Result;

/** The words line of rubles and kopecks (-99 ... 99, with the rubles' sign). */
export function amountInWords(
    rubles: bigint | number,
    kopecks?: bigint | number,
    options?: WordsOptions,
): string;

/** The words of a whole number: numberInWords(-5) is "минус пять". */
export function numberInWords(n: bigint | number): string;

/** A words option of the library: its name, allowed words and default word. */
export interface WordOption {
    readonly name: "direction" | "rounding" | "style" | "currency" | "case" | "fraction";
    readonly words: readonly string[];
    readonly default: string;
}

/** The library's words options, in its order: direction, rounding, style, currency, case, fraction. */
export function wordOptions(): readonly WordOption[];

/**
 * The allowed word that a text names for a words option, as the library
 * reads it (optionWord("currency", " usd ") is "USD"), or undefined.
 */
export function optionWord(name: WordOption["name"], word: unknown): string | undefined;
