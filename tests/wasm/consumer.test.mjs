// nds-calc as a user gets it: the packed tarball installed by npm into an
// empty project of its own, imported there by a program, and a TypeScript
// program type-checked with tsc --strict against the installed declarations.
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

test("the tarball installs into an empty project, imports there and type-checks with tsc --strict", (t) => {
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
    const installed = join(project, "node_modules", "nds-calc");
    const manifest = JSON.parse(readFileSync(join(installed, "package.json"), "utf8"));
    assert.equal(manifest.name, "nds-calc");

    writeFileSync(join(project, "main.mjs"), program);
    const resolved = run(process.execPath, ["main.mjs"], project).trim();
    assert.equal(fileURLToPath(resolved), join(installed, "index.js"));

    // tsc must read the declarations the tarball installed (--listFiles
    // names every file it read), under Node's resolution and the bundlers';
    // an unused @ts-expect-error is an error too.
    copyFileSync(fileURLToPath(new URL("consumer.ts", import.meta.url)), join(project, "consumer.ts"));
    for (const resolution of [
        ["--module", "nodenext", "--moduleResolution", "nodenext"],
        ["--module", "esnext", "--moduleResolution", "bundler"],
    ]) {
        const flags = ["--strict", "--noEmit", "--listFiles", "--target", "es2022", ...resolution];
        const listed = run(process.execPath, [tsc, ...flags, "consumer.ts"], project);
        assert.ok(listed.split("\n").includes(join(installed, "index.d.ts")), `${resolution}:\n${listed}`);
    }
});
