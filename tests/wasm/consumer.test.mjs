// nds-calc as a user gets it: the packed tarball installed by npm into an
// empty project of its own, imported there by a program, and a TypeScript
// program type-checked with tsc --strict against the installed declarations;
// a CommonJS program and its TypeScript twin are refused.
// The project lies in a temporary folder, away from the build folder's
// node_modules (where nds-calc is linked to the unpacked package), so an
// import can only succeed through what the tarball holds.
import { test } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { copyFileSync, mkdtempSync, readFileSync, realpathSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { fileURLToPath } from "node:url";

const tarball = process.env.NDS_NPM_TARBALL;
const tsc = join(process.env.NDS_NODE_MODULES, "typescript", "bin", "tsc");

function run(command, args, cwd) {
    try {
        return execFileSync(command, args, { cwd, encoding: "utf8", stdio: "pipe" });
    } catch (error) {
        assert.fail(`${command} ${args.join(" ")} failed (${error.status}):\n${error.stdout}${error.stderr}`);
    }
}

// What a command that must fail wrote; a success fails the test.
function refused(command, args, cwd) {
    try {
        const out = execFileSync(command, args, { cwd, encoding: "utf8", stdio: "pipe" });
        assert.fail(`${command} ${args.join(" ")} succeeded:\n${out}`);
    } catch (error) {
        if (error instanceof assert.AssertionError) {
            throw error;
        }
        return `${error.stdout}${error.stderr}`;
    }
}

// The program the user writes: it runs in a process of its own, from the
// project's folder.
const program = `
import assert from "node:assert/strict";
import { AmountError, calculate, amountInWords } from "nds-calc";

// The package answers from the project's node_modules, not from a link.
console.log(import.meta.resolve("nds-calc"));

const r = calculate("1180", { direction: "gross", rate: 18, rounding: "auto", style: "plain", separator: "," });
assert.equal(r.gross.number, "1180,00");
assert.equal(r.gross.words, "одна тысяча сто восемьдесят рублей 00 копеек");
assert.equal(r.gross.rubles, 1180n);
assert.equal(r.gross.kopecks, 0);
assert.equal(r.net.number, "1000,00");
assert.equal(r.vat.words, "сто восемьдесят рублей 00 копеек");
assert.equal(amountInWords(2n ** 63n - 1n, 99).split(" ").at(-1), "копеек");
assert.throws(() => calculate("12,3,4"), (e) => e instanceof AmountError && e.kind === "bad_format");
`;

// A CommonJS program: require() cannot load the package, whose main entry
// awaits at its top level, and the manifest says so by exporting it to
// import alone; import() from CommonJS works. The manifest itself is
// exported, for tools that read it.
const commonProgram = `
const assert = require("node:assert/strict");
assert.throws(() => require("nds-calc"), { code: "ERR_PACKAGE_PATH_NOT_EXPORTED" });
assert.equal(require("nds-calc/package.json").name, "nds-calc");
import("nds-calc").then(({ calculate }) => console.log(calculate("1180").net.number));
`;

// The same two consumers in TypeScript, as CommonJS files (.cts), for tsc.
const commonRequire = `
import nds = require("nds-calc");
export const net: string = nds.calculate("1180").net.number;
`;
const commonImport = `
export async function net(): Promise<string> {
    const { calculate } = await import("nds-calc");
    return calculate("1180").net.number;
}
`;

function install(t) {
    assert.ok(tarball, "NDS_NPM_TARBALL is not set");
    const project = realpathSync(mkdtempSync(join(tmpdir(), "nds-calc-consumer-")));
    t.after(() => rmSync(project, { recursive: true, force: true }));

    writeFileSync(join(project, "package.json"), JSON.stringify({ name: "consumer", private: true, type: "module" }));
    // A local tarball without dependencies needs no registry; npm's cache is
    // the project's own, so nothing of the user's home is read or written.
    run(
        "npm",
        ["install", "--offline", "--no-audit", "--no-fund", "--cache", join(project, ".npm"), tarball],
        project,
    );
    return { project, installed: join(project, "node_modules", "nds-calc") };
}

const tscFlags = ["--strict", "--noEmit", "--listFiles", "--target", "es2022"];

test("the tarball installs into an empty project, imports there and type-checks with tsc --strict", (t) => {
    const { project, installed } = install(t);
    const manifest = JSON.parse(readFileSync(join(installed, "package.json"), "utf8"));
    assert.equal(manifest.name, "nds-calc");
    // The licence travels with the code.
    const licence = readFileSync(join(installed, "LICENSE"), "utf8");
    assert.match(licence, /^MIT License\n\nCopyright \(c\) \d{4} \S/);
    assert.match(licence, /Permission is hereby granted, free of charge/);

    writeFileSync(join(project, "main.mjs"), program);
    const resolved = run(process.execPath, ["main.mjs"], project).trim();
    assert.equal(fileURLToPath(resolved), join(installed, "nds-calc.js"));

    // tsc must read the declarations the tarball installed (--listFiles
    // names every file it read), under Node's resolution and the bundlers';
    // an unused @ts-expect-error is an error too.
    copyFileSync(fileURLToPath(new URL("consumer.ts", import.meta.url)), join(project, "consumer.ts"));
    for (const resolution of [
        ["--module", "nodenext", "--moduleResolution", "nodenext"],
        ["--module", "node16", "--moduleResolution", "node16"],
        ["--module", "esnext", "--moduleResolution", "bundler"],
    ]) {
        const listed = run(process.execPath, [tsc, ...tscFlags, ...resolution, "consumer.ts"], project);
        const files = listed.split("\n");
        for (const declarations of ["nds-calc.d.ts", "init.d.ts"]) {
            assert.ok(files.includes(join(installed, declarations)), `${resolution} ${declarations}:\n${listed}`);
        }
    }
});

test("CommonJS cannot require the package, and tsc says so; import() works from both", (t) => {
    const { project } = install(t);
    writeFileSync(join(project, "main.cjs"), commonProgram);
    assert.equal(run(process.execPath, ["main.cjs"], project).trim(), "1000,00");

    writeFileSync(join(project, "require.cts"), commonRequire);
    writeFileSync(join(project, "import.cts"), commonImport);
    // commonjs resolves as Node 10 did, without "exports": it finds no
    // declarations at all, rather than ones a require() would not load.
    for (const module of ["commonjs", "node16", "node20", "nodenext"]) {
        const output = refused(process.execPath, [tsc, ...tscFlags, "--module", module, "require.cts"], project);
        assert.match(output, /require\.cts\(2,\d+\): error TS2307: Cannot find module 'nds-calc'/, module);
    }
    for (const module of ["node16", "node20", "nodenext"]) {
        run(process.execPath, [tsc, ...tscFlags, "--module", module, "import.cts"], project);
    }
});
