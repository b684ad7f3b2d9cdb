// numberInWords against the two npm packages that write Russian numbers
// right: n2words (ru-RU) and number-to-words-ru; and amountInWords against
// number-to-words-ru and rubles. Independent spellings of the same grammar:
// the feminine одна/две before тысяча, the three forms of every scale word
// (тысяча/тысячи/тысяч, миллион/миллиона/миллионов ...) and of рубль and
// копейка, the teens, and the scales up to квинтиллион that 2^63 reaches.
// n2words' amount line is left out: it writes the kopecks in words, and it
// picks the form of рубль from the rubles as a double, which is wrong for
// many amounts past 2^53 ("... пятьдесят пять рубля").
//
// The only normalisation is of form, not of grammar: number-to-words-ru
// writes a sentence, so its first letter is a capital ("Одна тысяча"); that
// one letter is lowered. Everything else must be equal as it stands: the
// words, their order, the single spaces, "ноль" and "минус".
import { test } from "node:test";
import assert from "node:assert/strict";

import { toCardinal } from "n2words/ru-RU";
import numberToWordsRu from "number-to-words-ru";
import { rubles } from "rubles";

import { amountInWords, numberInWords } from "nds-calc";

// number-to-words-ru is CommonJS to Node (its package has no "exports", and
// "main" is the UMD build), so only its default export is there.
const { convert } = numberToWordsRu;

// The words of a whole number in number-to-words-ru: its "rub" currency is
// masculine as a bare number is (its "number" currency is feminine, "одна
// целая"); the currency word and the kopecks are hidden.
const wholeNumber = {
    currency: "rub",
    showNumberParts: { integer: true, fractional: false },
    showCurrency: { integer: false, fractional: false },
};
function numberToWordsRuCardinal(n) {
    // A string, because a number past 2^53 has already lost its last digits.
    return lowerFirst(convert(typeof n === "bigint" ? n.toString() : n, wholeNumber));
}
function lowerFirst(text) {
    return text.charAt(0).toLowerCase() + text.slice(1);
}

// CTest runs the file's tests in parts side by side: NDS_PEERS_PART is
// "numbers" for the numbers and the calculator's line, or a currency code
// for the declined lines of that currency; without it, every test runs.
const part = process.env.NDS_PEERS_PART;
const numbersPart = { skip: part !== undefined && part !== "numbers" };

const peers = [
    ["n2words", (n) => toCardinal(n)],
    ["number-to-words-ru", numberToWordsRuCardinal],
];

// Compares every number of the sequence with each peer; a disagreement is
// kept (the first few in full, all of them counted) rather than thrown, so
// that one run tells how wide a difference is and on which side it lies.
function compare(numbers, ourWords = numberInWords, peerWords = peers) {
    const shown = 10;
    const differences = new Map(peerWords.map(([name]) => [name, { compared: 0, count: 0, examples: [] }]));
    let compared = 0;
    for (const n of numbers) {
        const ours = ourWords(n);
        for (const [name, words, applies = () => true] of peerWords) {
            if (!applies(n)) {
                continue;
            }
            const d = differences.get(name);
            d.compared++;
            const theirs = words(n);
            if (theirs !== ours) {
                d.count++;
                if (d.examples.length < shown) {
                    d.examples.push(`${n}: nds-calc ${JSON.stringify(ours)}, ${name} ${JSON.stringify(theirs)}`);
                }
            }
        }
        compared++;
    }
    const report = [];
    for (const [name, d] of differences) {
        if (d.count !== 0) {
            report.push(`${name} differs on ${d.count} of ${d.compared}:\n  ${d.examples.join("\n  ")}`);
        }
    }
    assert.equal(report.length, 0, report.join("\n"));
    return compared;
}

function* range(first, last) {
    for (let n = first; n <= last; n++) {
        yield n;
    }
}

test("every integer from 0 to 10^6", numbersPart, () => {
    assert.equal(compare(range(0, 1000000)), 1000001);
});

// SplitMix64 over bigints: a fixed seed gives the same numbers on every
// host, so a difference found once is found again.
function splitMix64(seed) {
    const mask = (1n << 64n) - 1n;
    let state = BigInt.asUintN(64, seed);
    return () => {
        state = (state + 0x9e3779b97f4a7c15n) & mask;
        let z = state;
        z = ((z ^ (z >> 30n)) * 0xbf58476d1ce4e5b9n) & mask;
        z = ((z ^ (z >> 27n)) * 0x94d049bb133111ebn) & mask;
        return z ^ (z >> 31n);
    };
}

// A uniform 64-bit draw is nearly always of 19 digits; the length is drawn
// first (1 to 63 bits), so that every scale from the units to the
// quintillions is reached as often, and the sign is drawn too.
function* randomIntegers(seed, count) {
    const next = splitMix64(seed);
    for (let i = 0; i < count; i++) {
        const r = next();
        const bits = (r % 63n) + 1n;
        const magnitude = (1n << (bits - 1n)) | (next() & ((1n << (bits - 1n)) - 1n));
        yield (r >> 63n) === 1n ? -magnitude : magnitude;
    }
}

const seed = BigInt(process.env.NDS_PEERS_SEED ?? "0x4e445320");

test("10^5 random integers up to 2^63 - 1, and the ends of the range", numbersPart, (t) => {
    t.diagnostic(`seed 0x${seed.toString(16)} (NDS_PEERS_SEED sets another)`);
    const ends = [
        0n,
        -1n,
        2n ** 53n - 1n,
        2n ** 53n + 1n,
        -(2n ** 53n + 1n),
        10n ** 18n,
        2n ** 63n - 1n,
        -(2n ** 63n - 1n),
        -(2n ** 63n),
    ];
    assert.equal(compare(ends), ends.length);
    assert.equal(compare(randomIntegers(seed, 100000)), 100000);
});

// The amount lines: the same grammar with рубль and копейка after it. Both
// peers write the line as amountInWords does, the kopecks in figures:
// number-to-words-ru with its capital (lowered, as above), rubles as it
// stands, but only where it answers at all: from 1 ruble (it leaves the
// rubles out of 0,01: "01 копейка") to 10^12 rubles, never a negative.
const linePeers = [
    ["number-to-words-ru", (a) => lowerFirst(convert(a.text))],
    ["rubles", (a) => rubles(a.text), (a) => a.rubles >= 1n && a.rubles < 10n ** 12n],
];

// The rubles as above; the kopecks drawn apart, with the rubles' sign.
function* randomAmounts(seed, count) {
    const next = splitMix64(seed ^ 0x6b6f70n);
    for (const rubles of randomIntegers(seed, count)) {
        const part = Number(next() % 100n);
        const text = `${rubles}.${String(part).padStart(2, "0")}`;
        yield { rubles, kopecks: rubles < 0n ? -part : part, text, toString: () => text };
    }
}

test("the amount lines of 10^5 random amounts, against number-to-words-ru and rubles", numbersPart, () => {
    const ours = (a) => amountInWords(a.rubles, a.kopecks);
    assert.equal(compare(randomAmounts(seed, 100000), ours, linePeers), 100000);
});

// The declined lines: every case, with the kopecks in words or in digits,
// in rubles and, as number-to-words-ru's custom currencies, in hryvnias (a
// feminine unit: одна гривна, две гривны) and US dollars (a masculine minor
// unit: один цент). Its currency object takes the forms after 1, after 2 to
// 4 and after 5, and the singular and plural of each case; these are the
// forms that any dictionary gives. Its rubles are its own.
//
// Its line differs from ours in form alone, which is normalised away: it
// writes «ё» (рублём, трёх), business documents «е», and it starts with a
// capital. Its «ноль», «ноля», «нолю», «нолем», «ноле» are ours.
function customCurrency(gender, major, minorGender, minor) {
    // [nom, gen, dat, acc, ins, prep] in the singular, the same in the
    // plural, and the form after 2 to 4.
    const declensions = (forms) =>
        Object.fromEntries(cases.map((grammaticalCase, i) => [grammaticalCase, [forms[i], forms[i + 6]]]));
    return {
        currencyNameCases: [major[0], major[12], major[7]],
        currencyNameDeclensions: declensions(major),
        fractionalPartNameCases: [minor[0], minor[12], minor[7]],
        fractionalPartNameDeclensions: declensions(minor),
        currencyNounGender: { integer: gender, fractionalPart: minorGender },
        fractionalPartMinLength: 2,
    };
}
const cases = ["nominative", "genitive", "dative", "accusative", "instrumental", "prepositional"];
const [masculine, feminine] = [0, 1];
const kopeck = "копейка копейки копейке копейку копейкой копейке копейки копеек копейкам копейки копейками копейках копейки";
const currencies = {
    RUB: "rub",
    UAH: customCurrency(
        feminine,
        "гривна гривны гривне гривну гривной гривне гривны гривен гривнам гривны гривнами гривнах гривны".split(" "),
        feminine,
        kopeck.split(" "),
    ),
    USD: customCurrency(
        masculine,
        [
            ..."доллар доллара доллару доллар долларом долларе доллары долларов долларам доллары долларами долларах доллара".split(" "),
        ].map((form) => `${form} США`),
        masculine,
        "цент цента центу цент центом центе центы центов центам центы центами центах цента".split(" "),
    ),
};

function normalised(line) {
    return lowerFirst(line.replaceAll("ё", "е"));
}

// One test per currency, a part of its own. Each amount is compared
// in the six cases, with the kopecks in words for every other amount and in
// digits for the rest. Disagreements are counted by case and fraction, the
// first few of each shown, as in compare.
for (const [code, currency] of Object.entries(currencies)) {
    const name = `the lines of 10^5 random amounts in ${code} in every case, against number-to-words-ru`;
    test(name, { skip: part !== undefined && part !== code }, () => {
        const kinds = [true, false].map((inWords) =>
            cases.map((grammaticalCase) => ({
                ours: { currency: code, case: grammaticalCase, fraction: inWords ? "words" : "digits" },
                theirs: { currency, declension: grammaticalCase, convertNumberToWords: { integer: true, fractional: inWords } },
                count: 0,
                examples: [],
            })),
        );
        let compared = 0;
        for (const a of randomAmounts(seed, 100000)) {
            for (const kind of kinds[compared % 2]) {
                const ours = amountInWords(a.rubles, a.kopecks, kind.ours);
                const theirs = normalised(convert(a.text, kind.theirs));
                if (theirs !== ours) {
                    kind.count++;
                    if (kind.examples.length < 5) {
                        kind.examples.push(`${a.text}: nds-calc ${JSON.stringify(ours)}, number-to-words-ru ${JSON.stringify(theirs)}`);
                    }
                }
            }
            compared++;
        }
        const report = kinds
            .flat()
            .filter((kind) => kind.count !== 0)
            .map((kind) => `${kind.ours.case}, ${kind.ours.fraction}: ${kind.count} of ${compared / 2}\n  ${kind.examples.join("\n  ")}`);
        assert.equal(report.length, 0, report.join("\n"));
        assert.equal(compared, 100000);
    });
}
