// Assembles the npm package nds-calc: the module's source with nds.wasm
// embedded, gzipped and then as base64, the main entry, their declarations, the manifest, the
// README and the licence.
//   node Package.mjs WASM SOURCE_FOLDER OUTPUT_FOLDER VERSION COPYRIGHT
// VERSION is the library's four-part version; npm's is its first three.
// COPYRIGHT is the Debian copyright file, the one statement of the licence.
import { mkdirSync, readFileSync, writeFileSync, copyFileSync } from "node:fs";
import { join } from "node:path";
import { constants, gzipSync } from "node:zlib";

const [wasmPath, source, output, version, copyright] = process.argv.slice(2);
if (!copyright) {
    console.error("usage: node Package.mjs WASM SOURCE_FOLDER OUTPUT_FOLDER VERSION COPYRIGHT");
    process.exit(2);
}

function fail(message) {
    console.error(`Package.mjs: ${message}`);
    process.exit(1);
}

mkdirSync(output, { recursive: true });

const placeholder = '"@NDS_WASM_BASE64@"';
const module = readFileSync(join(source, "init.js"), "utf8");
if (module.split(placeholder).length !== 2) {
    fail(`${source}/init.js must hold ${placeholder} exactly once`);
}
// Gzipped before base64: the grammar's tables are padded to fixed widths,
// which gzip packs well in the module's bytes but poorly once base64 has
// cut them into six-bit pieces; init.js inflates it with DecompressionStream.
const packed = gzipSync(readFileSync(wasmPath), { level: constants.Z_BEST_COMPRESSION });
const base64 = packed.toString("base64");
writeFileSync(join(output, "init.js"), module.replace(placeholder, JSON.stringify(base64)));

const manifest = JSON.parse(readFileSync(join(source, "package.json"), "utf8"));
manifest.version = version.split(".").slice(0, 3).join(".");
writeFileSync(join(output, "package.json"), JSON.stringify(manifest, null, 2) + "\n");

for (const file of ["nds-calc.js", "nds-calc.d.ts", "init.d.ts", "README.md"]) {
    copyFileSync(join(source, file), join(output, file));
}

// LICENSE: the copyright line of "Files: *" and the text of its licence, as
// the machine-readable copyright format holds them: the text's lines indented
// by one space, an empty line written as " .".
const paragraphs = readFileSync(copyright, "utf8").split(/\n\s*\n/);
const files = paragraphs.find((p) => /^Files: \*$/m.test(p));
const holder = files?.match(/^Copyright: (.+)$/m)?.[1];
const licenceName = files?.match(/^License: (.+)$/m)?.[1];
const licence = paragraphs.find((p) => p.startsWith(`License: ${licenceName}\n`));
if (!holder || !licence) {
    fail(`${copyright} has no "Files: *" paragraph with its copyright and licence text`);
}
const text = licence
    .split("\n")
    .slice(1)
    .map((line) => (line === " ." ? "" : line.replace(/^ /, "")))
    .join("\n");
writeFileSync(join(output, "LICENSE"), `${licenceName} License\n\nCopyright (c) ${holder}\n\n${text.trimEnd()}\n`);
