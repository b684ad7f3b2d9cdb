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

const moduleBase64 = "@NDS_WASM_BASE64@";

function moduleBytes() {
    const binary = atob(moduleBase64);
    const bytes = new Uint8Array(binary.length);
    for (let i = 0; i < binary.length; i++) {
        bytes[i] = binary.charCodeAt(i);
    }
    return bytes;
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
    binding ??= WebAssembly.instantiate(moduleBytes(), imports).then(({ instance }) => {
        bound = bind(instance.exports);
        version = bound.version;
    });
    return binding;
}

function typeName(value) {
    return value === null ? "null" : typeof value;
}

// Reads the options once each, from the object's own enumerable properties
// (those that { ...options } would copy), into a record of its own: a getter
// runs once, and a value found on Object.prototype (put there by a merge of
// JSON's "__proto__", say) never stands in for a default. An option that
// the object has from any other prototype (Object.create of a set of
// defaults, a getter of a class) is refused: someone meant it, and to ignore
// it would calculate in silence at another rate. Each option is read by its
// own name, which keeps this as fast as the property reads it replaced.
function readOptions(options, allowed) {
    const given = {
        direction: undefined,
        rate: undefined,
        rounding: undefined,
        style: undefined,
        separator: undefined,
    };
    if (options === undefined) {
        return given;
    }
    if (options === null || typeof options !== "object") {
        throw new TypeError(`the options must be an object, not ${typeName(options)}`);
    }
    const names = Object.keys(options);
    for (let i = 0; i < names.length; i++) {
        const name = names[i];
        if (!allowed.has(name)) {
            throw new TypeError(`unknown option ${JSON.stringify(name)}; the options are: ${[...allowed].join(", ")}`);
        }
        switch (name) {
            case "direction":
                given.direction = options.direction;
                break;
            case "rate":
                given.rate = options.rate;
                break;
            case "rounding":
                given.rounding = options.rounding;
                break;
            case "style":
                given.style = options.style;
                break;
            case "separator":
                given.separator = options.separator;
                break;
        }
    }
    const prototype = Object.getPrototypeOf(options);
    if (prototype !== Object.prototype && prototype !== null && names.length < allowed.size) {
        for (const name of allowed) {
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
    const view = new DataView(wasm.memory.buffer);

    const decoder = new TextDecoder();
    function cString(address) {
        let end = address;
        while (heap[end] !== 0) {
            end++;
        }
        return decoder.decode(heap.subarray(address, end));
    }

    const layout = {
        number: wasm.ndsjs_layout(1),
        words: wasm.ndsjs_layout(2),
        rubles: wasm.ndsjs_layout(3),
        kopecks: wasm.ndsjs_layout(4),
        gross: wasm.ndsjs_layout(5),
        net: wasm.ndsjs_layout(6),
        vat: wasm.ndsjs_layout(7),
        direction: wasm.ndsjs_layout(8),
        rate: wasm.ndsjs_layout(9),
        rounding: wasm.ndsjs_layout(10),
        style: wasm.ndsjs_layout(11),
        separator: wasm.ndsjs_layout(12),
        textSize: wasm.ndsjs_layout(13),
    };
    const inputAddress = wasm.ndsjs_input();
    const inputLimit = wasm.ndsjs_input_limit();
    const optionsAddress = wasm.ndsjs_options();
    const resultAddress = wasm.ndsjs_result();
    const lineAddress = wasm.ndsjs_line();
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
    function textsOf(units) {
        const end = textsAddress + 2 * units;
        return nodeBuffer !== undefined
            ? nodeBuffer.toString("utf16le", textsAddress, end)
            : utf16.decode(heap.subarray(textsAddress, end));
    }

    // The option words and rules are the library's, read once.
    const Direction = 0;
    const Rounding = 1;
    const Style = 2;

    function optionWords(kind) {
        const list = cString(wasm.ndsjs_words(kind));
        const values = new Map();
        for (const word of list.split(", ")) {
            const written = encoder.encodeInto(word, input).written;
            values.set(word, wasm.ndsjs_parse(kind, inputAddress, written));
        }
        return { list, values };
    }

    const directions = optionWords(Direction);
    const roundings = optionWords(Rounding);
    const styles = optionWords(Style);
    const rateRule = cString(wasm.ndsjs_rate_rule());
    // The library's default rate; the separator is "," as in the Python module,
    // where the C interface's default is ".".
    wasm.nds_options_default(optionsAddress);
    const defaultRate = view.getInt32(optionsAddress + layout.rate, true);
    const defaultSeparator = ",";

    const version = cString(wasm.nds_version());

    const kinds = [undefined, "empty", "bad_format", "invalid_op", "overflow"];
    const messages = kinds.map((kind, code) => (kind === undefined ? "" : cString(wasm.nds_message(code))));
    const codes = new Map(kinds.map((kind, code) => [kind, code]));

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

    function wordOption(name, words, value, fallback) {
        if (value === undefined) {
            return fallback;
        }
        if (typeof value !== "string") {
            throw new TypeError(`${name} must be a string, one of: ${words.list}, not ${typeName(value)}`);
        }
        const code = words.values.get(value);
        if (code === undefined) {
            throw new RangeError(`${name}: ${describe(value)} is not one of: ${words.list}`);
        }
        return code;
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
            return defaultSeparator.charCodeAt(0);
        }
        if (typeof value !== "string") {
            throw new TypeError(`separator must be a string, not ${typeName(value)}`);
        }
        if (value.length !== 1 || wasm.ndsjs_is_separator(value.charCodeAt(0)) !== 1) {
            throw new RangeError(
                "separator must be one printable ASCII character other than a digit, a space, " +
                    `'+', '-', 'e' or 'E', not ${describe(value)}`,
            );
        }
        return value.charCodeAt(0);
    }

    const calculateOptions = new Set(["direction", "rate", "rounding", "style", "separator"]);
    const wordsOptions = new Set(["style", "separator"]);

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
        const written = encoder.encodeInto(text, input).written;
        return written > inputLimit ? -1 : written;
    }

    function readAmount(address, texts, field) {
        return {
            number: texts.slice(field === 0 ? 0 : textEnds[field - 1], textEnds[field]),
            words: texts.slice(textEnds[field], textEnds[field + 1]),
            rubles: view.getBigInt64(address + layout.rubles, true),
            kopecks: Number(view.getBigInt64(address + layout.kopecks, true)),
        };
    }

    function calculate(amount, options) {
        const given = readOptions(options, calculateOptions);
        // The options first: they are the programmer's, and a wrong one is
        // reported whatever the amount.
        const direction = wordOption("direction", directions, given.direction, 0);
        const rate = rateOption(given.rate);
        const rounding = given.rounding === null ? 0 : wordOption("rounding", roundings, given.rounding, 0);
        const style = wordOption("style", styles, given.style, 0);
        const separator = separatorOption(given.separator);

        const length = writeAmount(amount);
        if (length < 0) {
            throw amountError(codes.get("bad_format"));
        }
        view.setInt32(optionsAddress + layout.direction, direction, true);
        view.setInt32(optionsAddress + layout.rate, rate, true);
        view.setInt32(optionsAddress + layout.rounding, rounding, true);
        view.setInt32(optionsAddress + layout.style, style, true);
        heap[optionsAddress + layout.separator] = separator;

        const code = wasm.nds_calculate(inputAddress, length, optionsAddress, resultAddress);
        if (code !== 0) {
            if (code < kinds.length) {
                throw amountError(code);
            }
            throw new Error(`nds-calc: ${cString(wasm.nds_message(code))}`);
        }
        const texts = textsOf(wasm.ndsjs_result_texts());
        return {
            gross: readAmount(resultAddress + layout.gross, texts, 0),
            net: readAmount(resultAddress + layout.net, texts, 2),
            vat: readAmount(resultAddress + layout.vat, texts, 4),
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
        const style = wordOption("style", styles, given.style, 0);
        const separator = separatorOption(given.separator);
        if (part < -99n || part > 99n) {
            throw new RangeError(`kopecks must lie from -99 to 99, not ${describe(kopecks)}`);
        }
        if ((whole > 0n && part < 0n) || (whole < 0n && part > 0n)) {
            throw new RangeError(
                "kopecks must have the sign of the rubles: -5.25 is (-5, -25), " +
                    `not (${describe(rubles)}, ${describe(kopecks)})`,
            );
        }
        // The longest line of any style fits the buffer of a text.
        wasm.nds_amount_in_words(whole, part, style, separator, lineAddress, layout.textSize);
        return textsOf(wasm.ndsjs_line_text());
    }

    function numberInWords(n) {
        wasm.nds_number_in_words(int64Argument("n", n), lineAddress, layout.textSize);
        return textsOf(wasm.ndsjs_line_text());
    }

    return { version, calculate, amountInWords, numberInWords };
}

/**
 * The gross amount, the net amount and the VAT of an amount.
 *
 * @param {string | bigint | number} amount a text as typed into the window
 *     ("1180", "1 180,50", "1.5e3"), a bigint of whole rubles, or a safe
 *     integer; never a fraction as a number, which has lost its kopecks.
 * @param {{direction?: "gross" | "net", rate?: number, rounding?: "auto" |
 *     "calculator" | "half-up" | null, style?: "plain" | "capital" |
 *     "contract", separator?: string}} [options]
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
 * sign of the rubles: -5.25 is (-5n, -25).
 *
 * @param {bigint | number} rubles
 * @param {bigint | number} [kopecks]
 * @param {{style?: "plain" | "capital" | "contract", separator?: string}} [options]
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
