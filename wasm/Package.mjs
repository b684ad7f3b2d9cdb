// Assembles the npm package nds-calc: the module's source with nds.wasm
// embedded as base64, its declarations, manifest and README.
//   node Package.mjs WASM SOURCE_FOLDER OUTPUT_FOLDER VERSION
// VERSION is the library's four-part version; npm's is its first three.
import { mkdirSync, readFileSync, writeFileSync, copyFileSync } from "node:fs";
import { join } from "node:path";

const [wasmPath, source, output, version] = process.argv.slice(2);
if (!version) {
    console.error("usage: node Package.mjs WASM SOURCE_FOLDER OUTPUT_FOLDER VERSION");
    process.exit(2);
}
mkdirSync(output, { recursive: true });

const placeholder = '"@NDS_WASM_BASE64@"';
const module = readFileSync(join(source, "index.js"), "utf8");
if (module.split(placeholder).length !== 2) {
    console.error(`${source}/index.js must hold ${placeholder} exactly once`);
    process.exit(1);
}
const base64 = readFileSync(wasmPath).toString("base64");
writeFileSync(join(output, "index.js"), module.replace(placeholder, JSON.stringify(base64)));

const manifest = JSON.parse(readFileSync(join(source, "package.json"), "utf8"));
manifest.version = version.split(".").slice(0, 3).join(".");
writeFileSync(join(output, "package.json"), JSON.stringify(manifest, null, 2) + "\n");

for (const file of ["index.d.ts", "README.md"]) {
    copyFileSync(join(source, file), join(output, file));
}
