// nds-calc/init: the package without top-level await, for the places that
// forbid it or are harmed by it. A module service worker may not use it at
// all, and a module worker that awaits before setting onmessage drops the
// messages posted to it in the meantime. Here the module is compiled only
// when init() is called; every function refuses to run before that promise
// has settled. The package's main entry is this module with init() awaited.
//
// Every call goes through the library's C interface. The amount is written
// into a fixed buffer of the module's memory and the options into its
// options structure; the integers are read from its result structure and
// the six texts from one UTF-16 copy of them: nothing is allocated inside
// the module per call.

// nds.wasm, gzipped, as base64 (see Package.mjs).
const moduleBase64 = "@NDS_WASM_BASE64@";

// The module's bytes: decoded, then inflated by the platform's gzip
// (DecompressionStream, in Node 18 and every browser that runs the module).
function moduleBytes() {
    const binary = atob(moduleBase64);
    const bytes = new Uint8Array(binary.length);
    for (let i = 0; i < binary.length; i++) {
        bytes[i] = binary.charCodeAt(i);
    }
    const inflated = new Blob([bytes]).stream().pipeThrough(new DecompressionStream("gzip"));
    return new Response(inflated).arrayBuffer();
}

// The module's only import: exit() of its C library, which nothing in the
// library calls. Reaching it is a fault of the module, not of the input.
const imports = {
    wasi_snapshot_preview1: {
        proc_exit(status) {
            throw new Error(`nds-calc: the WebAssembly module exited with status ${status}`);
        },
    },
};

/**
 * An amount that is no amount: the calculator's message, and its kind, one
 * of "empty", "bad_format", "invalid_op" and "overflow".
 */
export class AmountError extends Error {
    constructor(message, kind) {
        super(message);
        this.name = "AmountError";
        this.kind = kind;
    }
}

// The functions over the instance, once init() has made it.
let bound;
let binding;

/** The version of the library, "1.0.2.1", once init() has settled. */
export let version;

/**
 * Compiles and instantiates the embedded module, once: every later call gets
 * the same promise. Asynchronous, because browsers limit the size of a
 * synchronous compilation on their main thread (Chromium to 4 KB for years,
 * to 8 MB now).
 *
 * @returns {Promise<void>}
 */
export function init() {
    binding ??= moduleBytes()
        .then((bytes) => WebAssembly.instantiate(bytes, imports))
        .then(({ instance }) => {
            bound = bind(instance.exports);
            version = bound.version;
        });
    return binding;
}

function typeName(value) {
    return value === null ? "null" : typeof value;
}

// The options of a call without any: none of them given.
const noOptions = Object.freeze([]);

// Reads the options once each, from the object's own enumerable properties
// (those that { ...options } would copy), into an array of their own: a getter
// runs once, and a value found on Object.prototype (put there by a merge of
// JSON's "__proto__", say) never stands in for a default. An option that
// the object has from any other prototype (Object.create of a set of
// defaults, a getter of a class) is refused: someone meant it, and to ignore
// it would calculate in silence at another rate.
//
// allowed.slots maps each name that a function takes to its place in the
// array, where a name not given is undefined: a look-up by a varying name
// costs more than the calculation's own reading of the options. The places
// before allowed.words are the words options'; the one at allowed.flag is
// true when any of them is given, so that a call that gives only a rate
// leaves them as a call without options does.
function readOptions(options, allowed) {
    if (options === undefined) {
        return noOptions;
    }
    if (options === null || typeof options !== "object") {
        throw new TypeError(`the options must be an object, not ${typeName(options)}`);
    }
    const given = allowed.none.slice();
    const names = Object.keys(options);
    for (let i = 0; i < names.length; i++) {
        const name = names[i];
        const slot = allowed.slots.get(name);
        if (slot === undefined) {
            throw new TypeError(`unknown option ${JSON.stringify(name)}; the options are: ${allowed.list}`);
        }
        given[slot] = options[name];
        if (slot < allowed.words) {
            given[allowed.flag] = true;
        }
    }
    const prototype = Object.getPrototypeOf(options);
    if (prototype !== Object.prototype && prototype !== null && names.length < allowed.names.length) {
        for (const name of allowed.names) {
            if (names.includes(name)) {
                continue;
            }
            let holder = Object.hasOwn(options, name) ? options : prototype;
            for (; holder !== null && holder !== Object.prototype; holder = Object.getPrototypeOf(holder)) {
                if (Object.hasOwn(holder, name)) {
                    throw new TypeError(
                        `option ${JSON.stringify(name)} is not an own enumerable property of the options ` +
                            "object: only those are read, and this one was inherited or hidden",
                    );
                }
            }
        }
    }
    return given;
}

// Reached only while bound is undefined.
function api(name) {
    throw new Error(`nds-calc: ${name}() before init() has settled; await init() first`);
}

function bind(wasm) {
    wasm._initialize();

    // The memory has a fixed size (it is never grown), so these views stay valid.
    const heap = new Uint8Array(wasm.memory.buffer);

    const decoder = new TextDecoder();
    function cString(address) {
        let end = address;
        while (heap[end] !== 0) {
            end++;
        }
        return decoder.decode(heap.subarray(address, end));
    }

    const inputAddress = wasm.ndsjs_input();
    const inputLimit = Number(wasm.ndsjs_input_limit());
    // Three bytes of UTF-8 per UTF-16 unit at most: a text of inputLimit units
    // always fits the buffer, and one of more bytes is refused after encoding.
    const input = heap.subarray(inputAddress, inputAddress + 3 * inputLimit);
    const encoder = new TextEncoder();

    // Texts come out of the module as UTF-16, which JavaScript's strings are:
    // one decoding for all six texts of a result costs less than decoding one
    // of them from UTF-8. Node's Buffer makes a string of UTF-16 by a copy,
    // where its TextDecoder takes four times as long; a browser has TextDecoder
    // only (a bundler's Buffer shim, if any, is not Node's, and is left alone).
    const utf16 = new TextDecoder("utf-16le");
    const nodeBuffer =
        typeof globalThis.process?.versions?.node === "string" && typeof globalThis.Buffer?.from === "function"
            ? globalThis.Buffer.from(wasm.memory.buffer)
            : undefined;
    const textsAddress = wasm.ndsjs_texts();
    const textEnds = new Uint32Array(wasm.memory.buffer, wasm.ndsjs_text_ends(), 6);
    const values = new BigInt64Array(wasm.memory.buffer, wasm.ndsjs_values(), 6);
    function textsOf(units) {
        const end = textsAddress + 2 * units;
        return nodeBuffer !== undefined
            ? nodeBuffer.toString("utf16le", textsAddress, end)
            : utf16.decode(heap.subarray(textsAddress, end));
    }

    // The option words, rules and names are the library's, read once. A
    // words option is passed to the module as the place of its word among
    // the allowed ones, which the module's options keep from call to call:
    // a call sets only those that differ from the last call's.
    const table = [];
    for (let number = 0; number < wasm.ndsjs_word_options(); number++) {
        const name = cString(wasm.ndsjs_word_option(number, 0));
        const list = cString(wasm.ndsjs_word_option(number, 1));
        const words = Object.freeze(list.split(", "));
        const fallback = words.indexOf(cString(wasm.ndsjs_word_option(number, 2)));
        if (wasm.ndsjs_set_word(number, fallback) !== 1) {
            // An option of the library's table that the module cannot pass on.
            throw new Error(`nds-calc: the module refused the default word of the library's option ${name}`);
        }
        table.push({ number, name, list, words, fallback, indices: new Map(words.map((word, i) => [word, i])) });
    }
    const entries = new Map(table.map((entry) => [entry.name, entry]));
    const set = table.map((entry) => entry.fallback);
    const wanted = table.map((entry) => entry.fallback);

    const rateRule = cString(wasm.ndsjs_rate_rule());
    const separatorRule = cString(wasm.ndsjs_separator_rule());
    // The library's default rate; the separator is "," as in the Python module,
    // where the library's default is ".".
    const defaultRate = wasm.ndsjs_default_rate();
    const defaultSeparator = ",".charCodeAt(0);

    const version = cString(wasm.nds_version());

    // The error kinds by the library's numbers, 1 to 4; 0 is no error.
    const kinds = [undefined];
    const messages = [""];
    for (let code = 1; cString(wasm.ndsjs_error_name(code)) !== ""; code++) {
        kinds.push(cString(wasm.ndsjs_error_name(code)));
        messages.push(cString(wasm.ndsjs_error_message(code)));
    }
    const badFormat = kinds.indexOf("bad_format");

    function amountError(code) {
        return new AmountError(messages[code], kinds[code]);
    }

    function describe(value) {
        if (typeof value === "string") {
            return JSON.stringify(value);
        }
        if (typeof value === "bigint") {
            return `${value}n`;
        }
        if (typeof value === "number" || typeof value === "boolean" || value == null) {
            return String(value);
        }
        return typeof value;
    }

    // Writes a text of at most inputLimit units into the input buffer: its
    // length in bytes.
    function writeText(text) {
        return encoder.encodeInto(text, input).written;
    }

    // The place of a word of the entry, as the library reads it: the allowed
    // words themselves are known, any other text ("USD", " Родительный ")
    // the module reads. A refused word is named in the library's message,
    // cut short if long.
    function wordIndex(entry, value) {
        if (typeof value !== "string") {
            throw new TypeError(`${entry.name} must be a string, one of: ${entry.list}, not ${typeName(value)}`);
        }
        const known = entry.indices.get(value);
        if (known !== undefined) {
            return known;
        }
        const index = value.length <= inputLimit ? wasm.ndsjs_read_word(entry.number, writeText(value)) : -1;
        if (index >= 0) {
            return index;
        }
        const shown = value.length > 40 ? value.slice(0, 40) + "…" : value;
        throw new RangeError(`${entry.name}: ${textsOf(wasm.ndsjs_refusal(entry.number, writeText(shown)))}`);
    }

    // Whether every words option of the module is at its default, which a
    // call without options then leaves as it is.
    let atDefaults = true;

    // Fills wanted from the given options of the entries that a function
    // takes; a rounding of null is "auto", as in the Python module.
    function chooseWords(given, taken) {
        if (given === noOptions) {
            return;
        }
        for (let i = 0; i < taken.length; i++) {
            const entry = taken[i];
            const value = given[entry.number];
            wanted[entry.number] =
                value === undefined || (value === null && entry.name === "rounding")
                    ? entry.fallback
                    : wordIndex(entry, value);
        }
    }

    // Sets the module's options to those chosen, or to the defaults for a
    // call without options, where they differ.
    function setWords(given, taken) {
        if (given === noOptions && atDefaults) {
            return;
        }
        for (let i = 0; i < taken.length; i++) {
            const number = taken[i].number;
            const word = given === noOptions ? taken[i].fallback : wanted[number];
            if (set[number] !== word) {
                wasm.ndsjs_set_word(number, word);
                set[number] = word;
            }
        }
        atDefaults = true;
        for (let i = 0; i < table.length; i++) {
            atDefaults &&= set[i] === table[i].fallback;
        }
    }

    function rateOption(value) {
        if (value === undefined) {
            return defaultRate;
        }
        if (typeof value !== "number" && typeof value !== "bigint") {
            throw new TypeError(`rate must be a number, not ${typeName(value)}`);
        }
        const rate = Number(value);
        // In range of an int before it reaches the module, whose int parameter
        // would take 2 ** 32 + 18 modulo 2 ** 32, as 18.
        if (!Number.isInteger(rate) || rate < -(2 ** 31) || rate >= 2 ** 31 || wasm.ndsjs_is_rate(rate) !== 1) {
            throw new RangeError(`rate: ${rateRule}, not ${describe(value)}`);
        }
        return rate;
    }

    function separatorOption(value) {
        if (value === undefined) {
            return defaultSeparator;
        }
        if (typeof value !== "string") {
            throw new TypeError(`separator must be a string, not ${typeName(value)}`);
        }
        if (value.length !== 1 || wasm.ndsjs_is_separator(value.charCodeAt(0)) !== 1) {
            throw new RangeError(`separator: ${separatorRule}, not ${describe(value)}`);
        }
        return value.charCodeAt(0);
    }

    // calculate takes every words option; amountInWords those of the line
    // alone, not the two that decide the amounts.
    const calculateEntries = table;
    const wordsEntries = table.filter((entry) => entry.name !== "direction" && entry.name !== "rounding");
    // The places of the options in the array of readOptions: the words
    // options by their numbers in the table, the rate and the separator after.
    const rateSlot = table.length;
    const separatorSlot = table.length + 1;
    const wordsFlag = table.length + 2;
    function optionSlots(entries, others) {
        const slots = new Map(entries.map((entry) => [entry.name, entry.number]));
        for (const name of others) {
            slots.set(name, name === "rate" ? rateSlot : separatorSlot);
        }
        const names = [...slots.keys()];
        const none = new Array(wordsFlag + 1).fill(undefined);
        return { names, slots, none, words: table.length, flag: wordsFlag, list: names.join(", ") };
    }
    const calculateOptions = optionSlots(calculateEntries, ["rate", "separator"]);
    const wordsOptions = optionSlots(wordsEntries, ["separator"]);

    // An integer of more bits than this lies far beyond the largest amount and
    // the 80-bit range; its text is never written out (10n ** 10n ** 6n would
    // take seconds), one of 6000 digits stands in for it, which the library
    // answers alike.
    const farBits = 20000n;
    const farText = "1" + "0".repeat(6000);

    function bigintText(value) {
        const magnitude = value < 0n ? -value : value;
        if (magnitude >> farBits !== 0n) {
            return value < 0n ? "-" + farText : farText;
        }
        return value.toString();
    }

    // Writes the amount's UTF-8 text into the input buffer: its length, or -1
    // for a text longer than nds reads in one line, which is no amount.
    function writeAmount(amount) {
        let text;
        if (typeof amount === "string") {
            text = amount;
        } else if (typeof amount === "bigint") {
            text = bigintText(amount);
        } else if (typeof amount === "number") {
            if (!Number.isSafeInteger(amount)) {
                throw new TypeError(
                    `the amount ${amount} is not a safe integer: a binary number has already lost its ` +
                        'kopecks (2.675 is 2.67499999...); pass the amount as a string, "2.675"',
                );
            }
            text = String(amount);
        } else {
            throw new TypeError(`the amount must be a string, a bigint or a safe integer, not ${typeName(amount)}`);
        }
        if (text.length > inputLimit) {
            return -1;
        }
        // Typed amounts are short ASCII: copied as they are, past the encoder.
        if (text.length <= 64) {
            let i = 0;
            for (; i < text.length; i++) {
                const unit = text.charCodeAt(i);
                if (unit >= 0x80) {
                    break;
                }
                heap[inputAddress + i] = unit;
            }
            if (i === text.length) {
                return i;
            }
        }
        const written = writeText(text);
        return written > inputLimit ? -1 : written;
    }

    function readAmount(texts, field) {
        return {
            number: texts.slice(field === 0 ? 0 : textEnds[field - 1], textEnds[field]),
            words: texts.slice(textEnds[field], textEnds[field + 1]),
            rubles: values[field],
            kopecks: Number(values[field + 1]),
        };
    }

    function calculate(amount, options) {
        const given = readOptions(options, calculateOptions);
        // The options first: they are the programmer's, and a wrong one is
        // reported whatever the amount.
        const words = given !== noOptions && given[wordsFlag] === true ? given : noOptions;
        chooseWords(words, calculateEntries);
        const rate = given === noOptions ? defaultRate : rateOption(given[rateSlot]);
        const separator = given === noOptions ? defaultSeparator : separatorOption(given[separatorSlot]);

        const length = writeAmount(amount);
        if (length < 0) {
            throw amountError(badFormat);
        }
        setWords(words, calculateEntries);
        const code = wasm.ndsjs_calculate(length, rate, separator);
        if (code !== 0) {
            if (code > 0 && code < kinds.length) {
                throw amountError(code);
            }
            throw new Error("nds-calc: the module refused options that were checked before the call");
        }
        const texts = textsOf(textEnds[5]);
        return {
            gross: readAmount(texts, 0),
            net: readAmount(texts, 2),
            vat: readAmount(texts, 4),
        };
    }

    const int64Min = -(2n ** 63n);
    const int64Max = 2n ** 63n - 1n;

    function int64Argument(name, value) {
        if (typeof value === "bigint") {
            if (value < int64Min || value > int64Max) {
                throw new RangeError(`${name} must lie from -2n ** 63n to 2n ** 63n - 1n, not ${value}n`);
            }
            return value;
        }
        if (typeof value === "number") {
            if (!Number.isSafeInteger(value)) {
                throw new TypeError(`${name} must be a bigint or a safe integer, not ${value}`);
            }
            // -0 is 0.
            return BigInt(value);
        }
        throw new TypeError(`${name} must be a bigint or a safe integer, not ${typeName(value)}`);
    }

    function amountInWords(rubles, kopecks = 0, options) {
        const given = readOptions(options, wordsOptions);
        const whole = int64Argument("rubles", rubles);
        const part = int64Argument("kopecks", kopecks);
        const words = given !== noOptions && given[wordsFlag] === true ? given : noOptions;
        chooseWords(words, wordsEntries);
        const separator = given === noOptions ? defaultSeparator : separatorOption(given[separatorSlot]);
        if (part < -99n || part > 99n) {
            throw new RangeError(`kopecks must lie from -99 to 99, not ${describe(kopecks)}`);
        }
        if ((whole > 0n && part < 0n) || (whole < 0n && part > 0n)) {
            throw new RangeError(
                "kopecks must have the sign of the rubles: -5.25 is (-5, -25), " +
                    `not (${describe(rubles)}, ${describe(kopecks)})`,
            );
        }
        setWords(words, wordsEntries);
        return textsOf(wasm.ndsjs_amount_in_words(whole, part, separator));
    }

    function numberInWords(n) {
        return textsOf(wasm.ndsjs_number_in_words(int64Argument("n", n)));
    }

    const described = Object.freeze(
        table.map((entry) => Object.freeze({ name: entry.name, words: entry.words, default: entry.words[entry.fallback] })),
    );

    function optionWord(name, word) {
        const entry = typeof name === "string" ? entries.get(name) : undefined;
        if (entry === undefined) {
            throw new TypeError(`unknown option ${describe(name)}; the words options are: ${[...entries.keys()].join(", ")}`);
        }
        if (typeof word !== "string") {
            return undefined;
        }
        const known = entry.indices.get(word);
        if (known !== undefined) {
            return entry.words[known];
        }
        const index = word.length <= inputLimit ? wasm.ndsjs_read_word(entry.number, writeText(word)) : -1;
        return index >= 0 ? entry.words[index] : undefined;
    }

    return { version, calculate, amountInWords, numberInWords, wordOptions: () => described, optionWord };
}

/**
 * The gross amount, the net amount and the VAT of an amount.
 *
 * @param {string | bigint | number} amount a text as typed into the window
 *     ("1180", "1 180,50", "1.5e3"), a bigint of whole rubles, or a safe
 *     integer; never a fraction as a number, which has lost its kopecks.
 * @param {{direction?: "gross" | "net", rate?: number, rounding?: "auto" |
 *     "calculator" | "half-up" | null, style?: "plain" | "capital" |
 *     "contract", currency?: string, case?: string, fraction?: "digits" |
 *     "words", separator?: string}} [options] the words of an option are
 *     matched ignoring case and the spaces around them

 * @throws {AmountError} for an amount that is no amount
 * @throws {TypeError | RangeError} for a bad option or a number that is no
 *     safe integer
 */
export function calculate(amount, options) {
    return (bound ?? api("calculate")).calculate(amount, options);
}

/**
 * The words line of an amount: amountInWords(1180n) is "одна тысяча сто
 * восемьдесят рублей 00 копеек". The kopecks lie in -99 ... 99 and carry the
 * sign of the rubles: -5.25 is (-5n, -25). The currency (an ISO 4217
 * code, "RUB" by default), the case ("nominative" ... "prepositional", or
 * in Russian) and the fraction ("digits" or "words") decide the rest:
 * amountInWords(1180n, 5, { currency: "USD", case: "genitive", fraction:
 * "words" }) is "одной тысячи ста восьмидесяти долларов США пяти центов".
 *
 * @param {bigint | number} rubles
 * @param {bigint | number} [kopecks]
 * @param {{style?: "plain" | "capital" | "contract", currency?: string,
 *     case?: string, fraction?: "digits" | "words", separator?: string}} [options]
 */
export function amountInWords(rubles, kopecks, options) {
    return (bound ?? api("amountInWords")).amountInWords(rubles, kopecks, options);
}

/**
 * The words of a whole number: numberInWords(-5) is "минус пять".
 *
 * @param {bigint | number} n
 */
export function numberInWords(n) {
    return (bound ?? api("numberInWords")).numberInWords(n);
}

/**
 * The library's words options, in its order (direction, rounding, style,
 * currency, case, fraction): each one's name, its allowed words and its
 * default word. For a program that offers the choices, as the page does.
 *
 * @returns {readonly {name: string, words: readonly string[], default: string}[]}
 */
export function wordOptions() {
    return (bound ?? api("wordOptions")).wordOptions();
}

/**
 * The allowed word that a text names for a words option, as the library
 * reads it, ignoring case and the spaces around it: optionWord("currency",
 * " usd ") is "USD", optionWord("case", "родительный") is "genitive",
 * optionWord("currency", "RUR") is "RUB". Undefined for a text that names
 * none, or for no text; a TypeError for a name that is no words option.
 *
 * @param {string} name
 * @param {unknown} word
 * @returns {string | undefined}
 */
export function optionWord(name, word) {
    return (bound ?? api("optionWord")).optionWord(name, word);
}
