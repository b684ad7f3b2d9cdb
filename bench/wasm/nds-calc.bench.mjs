// Speed and size of the npm package nds-calc, in Node, against the npm
// packages that write an amount in Russian words: one amount line (rubles
// and kopecks) by amountInWords and by the nearest call of each peer, one
// calculate call on typed texts, and the size of the package.
//
// Run by hand (not part of the test suite) from the wasm build folder, after
// npm ci there and a build, on the copy CMake puts beside node_modules (Node
// looks an import up from the importing file's folder):
//   node bench/wasm/nds-calc.bench.mjs
// It prints a table of medians and then the goals: faster than every peer,
// calculate under 3 µs, a genitive line in US dollars with the cents in
// words at most 1.5 times the default line, the package at most 60 KB
// gzipped. NDS_BENCH_BASELINE may name the init.js of another build (an
// earlier one, say) to time beside this one, in the same rounds.
//
// Method. Every candidate gets the same amounts, each in the form its
// documentation shows (a decimal text for the peers, so that no binary
// fraction shifts a kopeck). All candidates are warmed up before any is
// timed; then each round times one pass of every candidate over all amounts,
// in an order shuffled per round, so that the JIT, the garbage collector and
// the clock's drift weigh on all of them alike. The figure is the median of
// the rounds, with the quartiles beside it.
import { readdirSync, readFileSync, statSync } from "node:fs";
import { fileURLToPath } from "node:url";
import { gzipSync } from "node:zlib";

import { toCurrency } from "n2words/ru-RU";
import numberToWordsRu from "number-to-words-ru";
import { rubles } from "rubles";
import { ToWords } from "to-words/ru-RU";

import { amountInWords, calculate, version } from "nds-calc";

// Another build's package, timed in the same rounds: before and after a change.
const baseline = process.env.NDS_BENCH_BASELINE
    ? await import(new URL(process.env.NDS_BENCH_BASELINE, `file://${process.cwd()}/`).href)
    : undefined;
await baseline?.init?.();

// number-to-words-ru is CommonJS to Node: only its default export is there.
const { convert } = numberToWordsRu;

const amountCount = 2000;
const rounds = Number(process.env.NDS_BENCH_ROUNDS ?? 61);
const seed = 0x4e445320;
const buildFolder = new URL("../../", import.meta.url);
const nodeModules = new URL("node_modules/", buildFolder);

// Mulberry32: a small seeded generator, the same amounts on every run.
function generator(state) {
    return () => {
        state = (state + 0x6d2b79f5) | 0;
        let t = Math.imul(state ^ (state >>> 15), 1 | state);
        t = (t + Math.imul(t ^ (t >>> 7), 61 | t)) ^ t;
        return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
    };
}
const random = generator(seed);
function randomBelow(n) {
    return Math.floor(random() * n);
}
function shuffled(list) {
    const copy = [...list];
    for (let i = copy.length - 1; i > 0; i--) {
        const j = randomBelow(i + 1);
        [copy[i], copy[j]] = [copy[j], copy[i]];
    }
    return copy;
}

// The amounts: 1 to 10^9 - 1 rubles (rubles refuses 0) and any kopecks.
const amounts = Array.from({ length: amountCount }, () => {
    const whole = 1 + randomBelow(999999999);
    const part = randomBelow(100);
    return { whole, part, text: `${whole}.${String(part).padStart(2, "0")}` };
});

const declined = { currency: "USD", case: "genitive", fraction: "words" };

// to-words' Russian locale alone, as a size-minded user imports it.
const toWords = new ToWords();
const toWordsOptions = { currency: true, doNotAddOnly: true };

// Each candidate: its name, the call that writes the nearest thing to an
// amount line in rubles, and the arguments prepared for it (not timed).
const lineCandidates = [
    {
        name: `nds-calc ${version}`,
        call: 'amountInWords(1180n, 50)',
        inputs: amounts.map((a) => [BigInt(a.whole), a.part]),
        line: (input) => amountInWords(input[0], input[1]),
    },
    {
        name: "nds-calc, USD genitive",
        call: 'amountInWords(1180n, 50, { currency: "USD", case: "genitive", fraction: "words" })',
        note: "cents in words",
        inputs: amounts.map((a) => [BigInt(a.whole), a.part]),
        line: (input) => amountInWords(input[0], input[1], declined),
    },
    {
        name: packageName("n2words"),
        call: 'toCurrency("1180.50", { and: false })',
        note: "kopecks in words",
        inputs: amounts.map((a) => a.text),
        line: (text) => toCurrency(text, { and: false }),
    },
    {
        name: packageName("number-to-words-ru"),
        call: 'convert("1180.50")',
        note: "capitalised",
        inputs: amounts.map((a) => a.text),
        line: (text) => convert(text),
    },
    {
        name: packageName("rubles"),
        call: 'rubles("1180.50")',
        inputs: amounts.map((a) => a.text),
        line: (text) => rubles(text),
    },
    {
        name: packageName("to-words"),
        call: 'new ToWords().convert("1180.50", { currency: true, doNotAddOnly: true })',
        note: "ru-RU only; title case, kopecks in words",
        inputs: amounts.map((a) => a.text),
        line: (text) => toWords.convert(text, toWordsOptions),
    },
];

// Typed texts as a user types them: whole rubles, kopecks after a comma or
// a point, groups of thousands apart.
function typedText(a) {
    const kopecks = String(a.part).padStart(2, "0");
    switch (randomBelow(4)) {
        case 0:
            return String(a.whole);
        case 1:
            return `${a.whole},${kopecks}`;
        case 2:
            return `${a.whole.toLocaleString("en-US").replaceAll(",", " ")},${kopecks}`;
        default:
            return `${a.whole}.${kopecks}`;
    }
}
const typed = amounts.map(typedText);
const baselineCandidates = baseline === undefined ? [] : [
    {
        name: `baseline ${baseline.version}`,
        call: "amountInWords(1180n, 50)",
        note: process.env.NDS_BENCH_BASELINE,
        inputs: amounts.map((a) => [BigInt(a.whole), a.part]),
        line: (input) => baseline.amountInWords(input[0], input[1]),
    },
];
const baselineCalculations = baseline === undefined ? [] : [
    {
        name: "baseline calculate, 18 %",
        call: 'calculate("1 234,56")',
        inputs: typed,
        line: (text) => baseline.calculate(text).vat.words,
    },
    {
        name: "baseline calculate, 20 %",
        call: 'calculate("1 234,56", { rate: 20 })',
        inputs: typed,
        line: (text) => baseline.calculate(text, { rate: 20 }).vat.words,
    },
];
const calculateCandidates = [
    {
        name: "calculate, 1180",
        call: 'calculate("1180")',
        note: "18 %, the calculator's rounding",
        inputs: typed.map(() => "1180"),
        line: (text) => calculate(text).vat.words,
    },
    {
        name: "calculate, 18 %",
        call: 'calculate("1 234,56")',
        note: "the typed texts; the calculator's rounding",
        inputs: typed,
        line: (text) => calculate(text).vat.words,
    },
    {
        name: "calculate, 20 %",
        call: 'calculate("1 234,56", { rate: 20 })',
        note: "the typed texts; half-up",
        inputs: typed,
        line: (text) => calculate(text, { rate: 20 }).vat.words,
    },
];

function packageName(name) {
    const manifest = JSON.parse(readFileSync(new URL(`${name}/package.json`, nodeModules), "utf8"));
    return `${name} ${manifest.version}`;
}

// Checks that the peers whose line has the same form write the same line,
// so that the race is over the same work: rubles exactly, number-to-words-ru
// but for its capital.
function checkLines() {
    const [ours, , , numberToWords, rublesLine] = lineCandidates;
    for (let i = 0; i < amounts.length; i++) {
        const line = ours.line(ours.inputs[i]);
        const capital = line.charAt(0).toUpperCase() + line.slice(1);
        if (rublesLine.line(rublesLine.inputs[i]) !== line || numberToWords.line(numberToWords.inputs[i]) !== capital) {
            throw new Error(`the lines of ${amounts[i].text} differ`);
        }
    }
}

// One pass over all the inputs: µs per line. Each candidate gets a timing
// loop of its own, compiled from its own source text: a loop shared by all
// would call through one call site that turns megamorphic, and that adds
// the same fixed cost to every candidate, which shrinks the ratios. The
// lengths are summed so that no call can be dropped as dead code.
const passSource = `
    let sum = 0;
    const start = process.hrtime.bigint();
    for (let i = 0; i < inputs.length; i++) {
        sum += line(inputs[i]).length;
    }
    const elapsed = process.hrtime.bigint() - start;
    sink.total += sum;
    return Number(elapsed) / 1000 / inputs.length;`;
const sink = { total: 0 };
function pass(candidate) {
    candidate.pass ??= new Function("process", "sink", "line", "inputs", `// ${candidate.name}\n${passSource}`);
    return candidate.pass(process, sink, candidate.line, candidate.inputs);
}

function quantile(sorted, q) {
    const at = (sorted.length - 1) * q;
    const low = Math.floor(at);
    const high = Math.ceil(at);
    return sorted[low] + (sorted[high] - sorted[low]) * (at - low);
}

function measure(candidates) {
    // Warm-up, in shuffled rounds as the timing: for 1.5 s at least, as V8
    // compiles the module's hot functions again in its optimising tier in
    // the background, a second or so after the first calls.
    const until = performance.now() + 1500;
    for (let round = 0; round < 5 || performance.now() < until; round++) {
        for (const candidate of shuffled(candidates)) {
            pass(candidate);
        }
    }
    const times = new Map(candidates.map((c) => [c, []]));
    for (let round = 0; round < rounds; round++) {
        for (const candidate of shuffled(candidates)) {
            times.get(candidate).push(pass(candidate));
        }
    }
    for (const [candidate, list] of times) {
        list.sort((a, b) => a - b);
        candidate.median = quantile(list, 0.5);
        candidate.q1 = quantile(list, 0.25);
        candidate.q3 = quantile(list, 0.75);
    }
}

function sizes() {
    // The module with the WebAssembly in it; the main entry only awaits its init().
    const index = fileURLToPath(import.meta.resolve("nds-calc/init"));
    const source = readFileSync(index);
    const npm = new URL("npm/", buildFolder);
    const tarball =
        process.env.NDS_NPM_TARBALL ??
        fileURLToPath(new URL(readdirSync(npm).find((f) => /^nds-calc-.*\.tgz$/.test(f)), npm));
    return {
        raw: source.length,
        gzipped: gzipSync(source, { level: 9 }).length,
        tarball: statSync(tarball).size,
    };
}

function fixed(x, digits = 2) {
    return x.toFixed(digits);
}

function printRows(title, unit, candidates, reference) {
    console.log(`\n${title}`);
    console.log(
        `  ${"candidate".padEnd(26)} ${unit.padStart(11)}  ${"quartiles".padEnd(13)} ${(reference ? "÷ nds-calc" : "").padStart(10)}  call`,
    );
    for (const c of candidates) {
        const ratio = reference === undefined ? "" : `${fixed(c.median / reference.median)}×`;
        const note = c.note ? `  (${c.note})` : "";
        console.log(
            `  ${c.name.padEnd(26)} ${fixed(c.median).padStart(11)}  ${`${fixed(c.q1)}–${fixed(c.q3)}`.padEnd(13)} ` +
                `${ratio.padStart(10)}  ${c.call}${note}`,
        );
    }
}

function goal(what, figure, target, met) {
    console.log(`  ${what.padEnd(52)} ${figure.padStart(9)} (goal ${target}): ${met ? "met" : "MISSED"}`);
}

checkLines();
console.log(
    `nds-calc ${version} in Node ${process.version}: ${amountCount} amounts of 1 to 10^9 rubles, ` +
        `${rounds} rounds, medians (seed 0x${seed.toString(16)})`,
);
measure([...lineCandidates, ...calculateCandidates, ...baselineCandidates, ...baselineCalculations]);
const [ours, declinedLine] = lineCandidates;
printRows("One amount line", "µs per line", [...lineCandidates, ...baselineCandidates], ours);
printRows("One calculation, from a typed text to the six texts", "µs per call", [
    ...calculateCandidates,
    ...baselineCalculations,
]);

const size = sizes();
console.log("\nThe package");
console.log(`  init.js ${size.raw} bytes, ${size.gzipped} gzipped (level 9); the tarball ${size.tarball} bytes`);

console.log("\nGoals");
for (const peer of lineCandidates.slice(2)) {
    goal(`amountInWords faster than ${peer.name}`, `${fixed(peer.median / ours.median)}×`, "> 1×", ours.median < peer.median);
}
const declinedRatio = declinedLine.median / ours.median;
goal("USD genitive line ÷ default line", `${fixed(declinedRatio)}×`, "≤ 1.5×", declinedRatio <= 1.5);
for (const c of calculateCandidates) {
    goal(c.name, `${fixed(c.median)} µs`, "< 3 µs", c.median < 3);
}
goal("init.js gzipped", `${fixed(size.gzipped / 1024, 1)} KB`, "≤ 60 KB", size.gzipped <= 60 * 1024);
if (sink.total === 0) {
    throw new Error("no line was written");
}
