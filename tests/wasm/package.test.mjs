// nds-calc as a program imports it: the shared table of calculations, the
// errors and their kinds, the types an amount may have, and the options.
import { test } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { readFileSync } from "node:fs";
import { dirname } from "node:path";

import { AmountError, amountInWords, calculate, numberInWords, optionWord, version, wordOptions } from "nds-calc";

const table = JSON.parse(readFileSync(process.env.NDS_SHARED_CASES, "utf8"));

function amountError(kind, message) {
    return (error) => {
        assert.ok(error instanceof AmountError, `${error} is no AmountError`);
        assert.ok(error instanceof Error);
        assert.equal(error.name, "AmountError");
        assert.equal(error.kind, kind);
        if (message !== undefined) {
            assert.equal(error.message, message);
        }
        return true;
    };
}

test("the shared table of calculations", () => {
    assert.ok(table.cases.length > 5);
    for (const c of table.cases) {
        const options = { direction: c.direction, rate: c.rate, rounding: c.rounding, style: c.style };
        const r = calculate(c.input, options);
        for (const part of ["gross", "net", "vat"]) {
            assert.deepEqual([r[part].number, r[part].words], c[part], `${c.name}: ${part}`);
            // The integers agree with the figures they were written from.
            const [rubles, kopecks] = c[part][0].replace(/[\s\u00a0]/g, "").split(",");
            assert.equal(r[part].rubles, BigInt(rubles), `${c.name}: ${part} rubles`);
            assert.equal(Math.abs(r[part].kopecks), Number(kopecks), `${c.name}: ${part} kopecks`);
        }
    }
});

test("an amount that is no amount throws AmountError with the calculator's message", () => {
    const cases = [
        ["", "empty", "Введите число!"],
        ["   ", "empty", "Введите число!"],
        ["12,3,4", "bad_format", "Неверный формат входных данных!"],
        ["abc", "bad_format", "Неверный формат входных данных!"],
        ["1e30", "invalid_op", "Invalid floating point operation."],
        ["1e400", "overflow", "Floating point overflow."],
        // Past nds's one-line cap of 1 MiB: no amount, as in nds.
        ["1".repeat((1 << 20) + 1), "bad_format"],
        ["я".repeat(600000), "bad_format"],
    ];
    for (const [text, kind, message] of cases) {
        assert.throws(() => calculate(text), amountError(kind, message), JSON.stringify(text.slice(0, 20)));
    }
    // One MiB exactly is still read: a million digits of zeros and a one.
    const long = "0." + "0".repeat((1 << 20) - 3) + "1";
    assert.equal(long.length, 1 << 20);
    assert.equal(calculate(long, { rounding: "half-up" }).gross.number, "0,00");
    // An error leaves nothing behind: the next call answers in full.
    assert.equal(calculate("1180").vat.number, "180,00");
});

test("the types of an amount", () => {
    const expected = calculate("1180");
    assert.deepEqual(calculate(1180n), expected);
    assert.deepEqual(calculate(1180), expected);
    // Whole rubles up to 2^63 - 1 as bigints, exact; beyond, the text's error.
    const big = calculate(2n ** 62n, { rounding: "half-up" });
    assert.equal(big.gross.rubles, 2n ** 62n);
    assert.equal(typeof big.gross.rubles, "bigint");
    assert.equal(typeof big.gross.kopecks, "number");
    for (const value of [2n ** 63n, -(2n ** 64n), 10n ** 30n, 10n ** 400n, 10n ** 7000n, -(10n ** 100000n)]) {
        for (const rounding of ["calculator", "half-up"]) {
            let textKind;
            try {
                calculate(value.toString(), { rounding });
            } catch (error) {
                textKind = error.kind;
            }
            assert.ok(textKind !== undefined);
            assert.throws(() => calculate(value, { rounding }), amountError(textKind), `${rounding} ${value % 1000n}`);
        }
    }
    // A safe integer is exact, the largest ones included.
    assert.equal(calculate(Number.MAX_SAFE_INTEGER).gross.number, "9007199254740991,00");
    assert.equal(calculate(-Number.MAX_SAFE_INTEGER).gross.rubles, -9007199254740991n);
    // -0 is 0, as the text "0" is.
    assert.deepEqual(calculate(-0), calculate("0"));
    assert.equal(calculate(-0).gross.number, "0,00");
    // Any other number has lost its kopecks already: a TypeError says so.
    for (const value of [0.5, 2.675, Number.MAX_SAFE_INTEGER + 1, NaN, Infinity, -Infinity]) {
        assert.throws(() => calculate(value), (e) => e instanceof TypeError && /string/.test(e.message), String(value));
    }
    for (const value of [true, null, undefined, {}, ["1180"], Symbol("1180")]) {
        assert.throws(() => calculate(value), TypeError, typeof value);
    }
    // A string is read by the window's grammar, separator and spaces included.
    assert.equal(calculate(" 1 180,5 ", { separator: "," }).gross.number, "1180,50");
});

test("the options", () => {
    const net = calculate("1000", { direction: "net", rate: 20, style: "capital" });
    assert.equal(net.gross.words, "Одна тысяча двести рублей 00 копеек");
    assert.equal(calculate("1000", { direction: "net", rate: 20n }).gross.number, "1200,00");
    // The default rounding is by rate: the calculator's at 18 %, where 6.25
    // net gives 1.12 of VAT, and half-up elsewhere.
    assert.equal(calculate("6.25", { direction: "net" }).vat.number, "1,12");
    assert.equal(calculate("6.25", { direction: "net", rounding: "half-up" }).vat.number, "1,13");
    assert.deepEqual(calculate("6.25", { direction: "net", rounding: null }), calculate("6.25", { direction: "net" }));
    assert.equal(calculate("1180", { separator: "." }).net.number, "1000.00");
    assert.equal(calculate("1180", { style: "contract" }).gross.words, "1\u00a0180,00 (Одна тысяча сто восемьдесят) рублей 00 копеек");
    assert.equal(calculate("1180", {}).vat.number, "180,00");

    // The words are the library's, matched ignoring case and the spaces around.
    assert.deepEqual(calculate("1000", { direction: " NET ", rate: 20, style: "Capital" }), net);
    assert.deepEqual(calculate("6.25", { direction: "net", rounding: "Half-Up" }).vat.number, "1,13");

    // A bad option names the allowed words, before the amount is looked at,
    // in the library's words.
    const codes = "RUB, USD, EUR, CNY, BYN, KZT, UAH, GBP, CHF, TRY, INR, AMD, AED";
    const refused = [
        [{ direction: "gros" }, RangeError, /^direction: 'gros' is not one of: gross, net$/],
        [{ rounding: "round" }, RangeError, /auto, calculator, half-up/],
        [{ style: "plane" }, RangeError, /plain, capital, contract/],
        [{ style: 1 }, TypeError, /plain, capital, contract/],
        [{ currency: "usd2" }, RangeError, new RegExp(`^currency: 'usd2' is not one of: ${codes}$`)],
        [{ currency: "RU B" }, RangeError, /'RU B' is not one of: RUB/],
        [{ currency: 840 }, TypeError, /currency must be a string/],
        [{ case: "gen" }, RangeError, /^case: 'gen' is not one of: nominative, genitive, dative, accusative, instrumental, prepositional$/],
        [{ case: null }, TypeError, /case must be a string/],
        [{ fraction: "word" }, RangeError, /^fraction: 'word' is not one of: digits, words$/],
        // A long word is named cut short.
        [{ currency: "x".repeat(100) }, RangeError, new RegExp(`^currency: '${"x".repeat(40)}…' is not one of`)],
        [{ rate: 101 }, RangeError, /from 0 to 100/],
        [{ rate: -1 }, RangeError, /from 0 to 100/],
        [{ rate: 18.5 }, RangeError, /from 0 to 100/],
        // Not taken modulo 2^32 on the way into the module, where it would be 18.
        [{ rate: 2 ** 32 + 18 }, RangeError, /from 0 to 100/],
        [{ rate: 2n ** 64n + 18n }, RangeError, /from 0 to 100/],
        [{ rate: "18" }, TypeError, /rate/],
        [{ rate: true }, TypeError, /rate/],
        [{ separator: "5" }, RangeError, /^separator: the decimal separator must be one printable ASCII character/],
        [{ separator: ",," }, RangeError, /separator/],
        [{ separator: " " }, RangeError, /separator/],
        [{ separator: "\u00a0" }, RangeError, /separator/],
        [{ directon: "net" }, TypeError, /direction, rounding, style, currency, case, fraction, rate, separator/],
    ];
    for (const [options, type, message] of refused) {
        const name = JSON.stringify(options, (_, v) => (typeof v === "bigint" ? `${v}n` : v));
        assert.throws(() => calculate("", options), (e) => e instanceof type && message.test(e.message), name);
    }
    assert.throws(() => calculate("1", "net"), TypeError);
    assert.throws(() => calculate("1", null), TypeError);
});

// A deep merge as many a program has one: "__proto__" in parsed JSON is an
// own key, and copying it in reaches Object.prototype.
function naiveMerge(target, source) {
    for (const key of Object.keys(source)) {
        if (typeof source[key] === "object" && source[key] !== null) {
            naiveMerge(target[key] ?? (target[key] = {}), source[key]);
        } else {
            target[key] = source[key];
        }
    }
    return target;
}

test("only the options' own properties are read, each once", () => {
    const plain = calculate("1180");
    const words = amountInWords(1180n, 5);
    const poison =
        '{"rate": 0, "separator": "x", "direction": "net", "rounding": "calculator", "style": "contract", ' +
        '"currency": "USD", "case": "genitive", "fraction": "words"}';
    naiveMerge({}, JSON.parse(`{"__proto__": ${poison}}`));
    try {
        assert.equal({}.separator, "x", "the merge polluted Object.prototype");
        for (const options of [undefined, {}, { rate: 18 }]) {
            assert.deepEqual(calculate("1180", options), plain, JSON.stringify(options));
        }
        assert.equal(amountInWords(1180n, 5, {}), words);
        assert.equal(amountInWords(1180n, 5), words);
    } finally {
        for (const name of Object.keys(JSON.parse(poison))) {
            delete Object.prototype[name];
        }
    }

    // An option inherited from any other prototype was meant, and is refused.
    class WithGetter {
        get rate() {
            return 20;
        }
    }
    for (const options of [{ __proto__: { rate: 50 } }, Object.create({ style: "capital" }), new WithGetter()]) {
        assert.throws(() => calculate("1180", options), (e) => e instanceof TypeError && /inherited/.test(e.message));
    }
    assert.throws(() => amountInWords(1n, 0, Object.create({ separator: "." })), /inherited/);
    // Own properties count whatever the prototype.
    class Own {
        rate = 20;
    }
    const bare = Object.assign(Object.create(null), { rate: 20 });
    for (const options of [new Own(), bare, { __proto__: { unrelated: 1 }, rate: 20 }]) {
        assert.equal(calculate("1200", options).vat.number, "200,00");
    }

    // Every getter runs once, null rounding included.
    const reads = new Map();
    const counted = {};
    const values = {
        direction: "net",
        rate: 20,
        rounding: null,
        style: "plain",
        separator: ",",
        currency: "usd",
        case: "genitive",
        fraction: "words",
    };
    for (const [name, value] of Object.entries(values)) {
        Object.defineProperty(counted, name, {
            enumerable: true,
            get() {
                reads.set(name, (reads.get(name) ?? 0) + 1);
                return value;
            },
        });
    }
    assert.equal(calculate("1000", counted).gross.words, "одной тысячи двухсот долларов США ноля центов");
    assert.deepEqual(Object.fromEntries(reads), Object.fromEntries(Object.keys(values).map((name) => [name, 1])));
});

test("the words of amounts and numbers", () => {
    assert.equal(amountInWords(1180n), "одна тысяча сто восемьдесят рублей 00 копеек");
    assert.equal(amountInWords(-5, -25, { style: "capital" }), "Минус пять рублей 25 копеек");
    assert.equal(amountInWords(1180, 5, { style: "contract", separator: "." }), "1\u00a0180.05 (Одна тысяча сто восемьдесят) рублей 05 копеек");
    assert.equal(numberInWords(21000), "двадцать одна тысяча");
    assert.equal(numberInWords(-(2n ** 63n)).split(" ")[0], "минус");
    assert.equal(numberInWords(0), "ноль");
    for (const [args, type] of [
        [[1, 100], RangeError],
        [[1, -5], RangeError],
        [[-1, 5], RangeError],
        [[2n ** 63n], RangeError],
        [[0.5], TypeError],
        [["1"], TypeError],
        [[1, 0, { style: "x" }], RangeError],
        [[1, 0, { rate: 20 }], TypeError],
    ]) {
        assert.throws(() => amountInWords(...args), type, JSON.stringify(args, (_, v) => (typeof v === "bigint" ? `${v}n` : v)));
    }
    assert.throws(() => numberInWords(2n ** 63n), RangeError);
    assert.throws(() => numberInWords(1.5), TypeError);
});

test("the words in every currency and case, with the kopecks in digits or in words", () => {
    // [rubles, kopecks, options, line]
    const lines = [
        [125801n, 50, { case: "genitive" }, "ста двадцати пяти тысяч восьмисот одного рубля 50 копеек"],
        [125801n, 50, { case: "instrumental" }, "ста двадцатью пятью тысячами восемьюстами одним рублем 50 копейками"],
        [1180n, 0, { case: "accusative" }, "одну тысячу сто восемьдесят рублей 00 копеек"],
        [1000000n, 0, { case: "dative" }, "одному миллиону рублей 00 копеек"],
        [21n, 1, { case: "genitive" }, "двадцати одного рубля 01 копейки"],
        [1n, 0, { fraction: "words" }, "один рубль ноль копеек"],
        [1n, 1, { currency: "UAH", fraction: "words" }, "одна гривна одна копейка"],
        [21000n, 21, { currency: "USD", fraction: "words" }, "двадцать одна тысяча долларов США двадцать один цент"],
        [1180n, 5, { currency: "USD", case: "genitive", fraction: "words" }, "одной тысячи ста восьмидесяти долларов США пяти центов"],
        [1180n, 5, { style: "contract", fraction: "words" }, "1\u00a0180,05 (Одна тысяча сто восемьдесят) рублей пять копеек"],
        [1180n, 0, { style: "contract", currency: "USD", case: "genitive" }, "1\u00a0180,00 (Одной тысячи ста восьмидесяти) долларов США 00 центов"],
        // Any case of the letters, spaces around, the Russian case, RUR for RUB.
        [1180n, 5, { currency: " usd ", case: "Родительный", fraction: "WORDS" }, "одной тысячи ста восьмидесяти долларов США пяти центов"],
        [1180n, 0, { currency: "RUR", case: "именительный" }, "одна тысяча сто восемьдесят рублей 00 копеек"],
    ];
    for (const [rubles, kopecks, options, line] of lines) {
        assert.equal(amountInWords(rubles, kopecks, options), line, JSON.stringify(options));
    }

    // The longest line of any options, 716 bytes, past the 640 of the C
    // interface's fields: whole, in amountInWords and in calculate.
    const longest = { style: "contract", currency: "CHF", case: "instrumental", fraction: "words" };
    const line = amountInWords(-8888888888888888888n, -77, longest);
    assert.equal(Buffer.byteLength(line), 716);
    assert.match(line, /^-8(\u00a0888){6},77 \(Минус восемью квинтиллионами .* швейцарскими франками семьюдесятью семью сантимами$/);
    const long = calculate("-8888888888888888888,77", { rounding: "half-up", ...longest });
    assert.equal(long.gross.words, line);
    assert.equal(long.net.words, amountInWords(long.net.rubles, long.net.kopecks, longest));

    // calculate writes its three lines so, and its figures as ever.
    const usd = calculate("1180", { currency: "USD", case: "genitive", fraction: "words" });
    assert.deepEqual(
        [usd.vat.number, usd.vat.words, usd.net.words],
        ["180,00", "ста восьмидесяти долларов США ноля центов", "одной тысячи долларов США ноля центов"],
    );
    // The options of one call are not those of the next, whichever the
    // function: a call without options writes the calculator's lines.
    const plain = "одна тысяча сто восемьдесят рублей 00 копеек";
    assert.equal(amountInWords(1180n), plain);
    calculate("1", { direction: "net", style: "capital", currency: "EUR" });
    assert.equal(amountInWords(1180n), plain);
    assert.equal(amountInWords(1180n, 0, { currency: "EUR" }), "одна тысяча сто восемьдесят евро 00 евроцентов");
    assert.equal(calculate("1180").gross.words, plain);
    assert.equal(calculate("1180", { rate: 20 }).net.words, "девятьсот восемьдесят три рубля 33 копейки");
    // A refused option changes nothing either.
    assert.throws(() => calculate("1180", { currency: "USD", case: "x" }), RangeError);
    assert.equal(calculate("1180").gross.words, plain);
    // amountInWords takes no option of the calculation.
    for (const options of [{ direction: "net" }, { rounding: "auto" }, { rate: 18 }]) {
        assert.throws(() => amountInWords(1n, 0, options), /the options are: style, currency, case, fraction, separator/);
    }
});

test("the words options as the library has them", () => {
    assert.deepEqual(
        wordOptions().map((option) => [option.name, option.default, option.words.length]),
        [
            ["direction", "gross", 2],
            ["rounding", "auto", 3],
            ["style", "plain", 3],
            ["currency", "RUB", 13],
            ["case", "nominative", 6],
            ["fraction", "digits", 2],
        ],
    );
    assert.ok(Object.isFrozen(wordOptions()) && Object.isFrozen(wordOptions()[3].words));
    // Every word offered is taken, and gives its own line.
    const lines = new Set();
    for (const option of wordOptions().slice(2)) {
        for (const word of option.words) {
            assert.equal(optionWord(option.name, word), word);
            lines.add(amountInWords(1n, 1, { [option.name]: word }));
        }
    }
    // plain, nominative, digits and RUB are one line; every other word its own.
    assert.equal(lines.size, 3 + 13 + 6 + 2 - 3);
    for (const [name, text, word] of [
        ["currency", " usd ", "USD"],
        ["currency", "rur", "RUB"],
        ["case", "ТВОРИТЕЛЬНЫЙ", "instrumental"],
        ["style", "\tContract ", "contract"],
        ["fraction", "word", undefined],
        ["currency", "", undefined],
        ["currency", 643, undefined],
    ]) {
        assert.equal(optionWord(name, text), word, `${name} ${JSON.stringify(text)}`);
    }
    for (const name of ["rate", "separator", "Currency", 3]) {
        assert.throws(() => optionWord(name, "1"), TypeError, String(name));
    }
});

test("the version is the library's", () => {
    assert.match(version, /^\d+\.\d+\.\d+\.\d+$/);
    const manifest = JSON.parse(readFileSync(new URL("../../npm/package/package.json", import.meta.url), "utf8"));
    assert.ok(version.startsWith(manifest.version + "."), `${version} against ${manifest.version}`);
});

test("nds-calc/init calculates once its init() has settled, and refuses to before", () => {
    // A process of its own, as here the main entry has already settled the
    // init() of the module both entries share; there it is imported last.
    const program = `
        import assert from "node:assert/strict";
        import * as later from "nds-calc/init";
        assert.equal(later.version, undefined);
        const calls = [() => later.calculate("1180"), () => later.amountInWords(1n), () => later.numberInWords(1)];
        for (const call of calls) {
            assert.throws(call, (e) => e.constructor === Error && /await init\\(\\) first/.test(e.message));
        }
        const settling = later.init();
        assert.equal(later.init(), settling);
        assert.equal(await settling, undefined);
        const main = await import("nds-calc");
        assert.equal(later.version, main.version);
        assert.equal(later.AmountError, main.AmountError);
        assert.deepEqual(later.calculate("1180", { rate: 20 }), main.calculate("1180", { rate: 20 }));
        assert.throws(() => later.calculate("x"), later.AmountError);
        process.stdout.write(later.numberInWords(21000));
    `;
    const output = execFileSync(process.execPath, ["--input-type=module", "-e", program], {
        cwd: dirname(process.env.NDS_NODE_MODULES),
        encoding: "utf8",
    });
    assert.equal(output, "двадцать одна тысяча");
});
