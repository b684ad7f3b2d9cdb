// nds-calc as a program imports it: the shared table of calculations, the
// errors and their kinds, the types an amount may have, and the options.
import { test } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { readFileSync } from "node:fs";
import { dirname } from "node:path";

import { AmountError, amountInWords, calculate, numberInWords, version } from "nds-calc";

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

    // A bad option names the allowed words, before the amount is looked at.
    const refused = [
        [{ direction: "gros" }, RangeError, /gross, net/],
        [{ rounding: "round" }, RangeError, /auto, calculator, half-up/],
        [{ style: "Plain" }, RangeError, /plain, capital, contract/],
        [{ style: 1 }, TypeError, /plain, capital, contract/],
        [{ rate: 101 }, RangeError, /from 0 to 100/],
        [{ rate: -1 }, RangeError, /from 0 to 100/],
        [{ rate: 18.5 }, RangeError, /from 0 to 100/],
        // Not taken modulo 2^32 on the way into the module, where it would be 18.
        [{ rate: 2 ** 32 + 18 }, RangeError, /from 0 to 100/],
        [{ rate: 2n ** 64n + 18n }, RangeError, /from 0 to 100/],
        [{ rate: "18" }, TypeError, /rate/],
        [{ rate: true }, TypeError, /rate/],
        [{ separator: "5" }, RangeError, /separator/],
        [{ separator: ",," }, RangeError, /separator/],
        [{ separator: " " }, RangeError, /separator/],
        [{ separator: "\u00a0" }, RangeError, /separator/],
        [{ directon: "net" }, TypeError, /direction, rate, rounding, style, separator/],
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
    const poison = '{"rate": 0, "separator": "x", "direction": "net", "rounding": "calculator", "style": "contract"}';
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
    const values = { direction: "net", rate: 20, rounding: null, style: "plain", separator: "," };
    for (const [name, value] of Object.entries(values)) {
        Object.defineProperty(counted, name, {
            enumerable: true,
            get() {
                reads.set(name, (reads.get(name) ?? 0) + 1);
                return value;
            },
        });
    }
    assert.equal(calculate("1000", counted).gross.number, "1200,00");
    assert.deepEqual(Object.fromEntries(reads), { direction: 1, rate: 1, rounding: 1, style: 1, separator: 1 });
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
