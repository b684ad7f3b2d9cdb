// Writes the page as one self-contained file: index.html with page.css
// inlined, and one inline module script holding the package's init.js
// followed by page.js, whose import of "nds-calc/init" is dropped.
//   node Build.mjs PACKAGE_INIT_JS SOURCE_FOLDER OUTPUT_HTML
import { mkdirSync, readFileSync, writeFileSync } from "node:fs";
import { dirname, join } from "node:path";

const [packagePath, source, output] = process.argv.slice(2);
if (!output) {
    console.error("usage: node Build.mjs PACKAGE_INIT_JS SOURCE_FOLDER OUTPUT_HTML");
    process.exit(2);
}

function fail(message) {
    console.error(`Build.mjs: ${message}`);
    process.exit(1);
}

const read = (name) => readFileSync(join(source, name), "utf8");
const html = read("index.html");
const css = read("page.css");
const page = read("page.js");
const library = readFileSync(packagePath, "utf8");

// The one import of the page, which must name what the package exports: the
// two scripts share one module, and a name the package does not declare
// would only fail in the browser.
const importLine = /^import\s*\{([^}]*)\}\s*from\s*"nds-calc\/init";[ \t]*\n/m;
const imported = page.match(importLine);
if (imported === null || page.split(/^import\b/m).length !== 2) {
    fail('page.js must hold one import, "import { … } from \\"nds-calc/init\\";", on a line of its own');
}
const declaration = /^export\s+(?:const|let|function|class)\s+([A-Za-z_$][\w$]*)/gm;
const exported = new Set([...library.matchAll(declaration)].map((match) => match[1]));
for (const name of imported[1].split(",").map((part) => part.trim()).filter(Boolean)) {
    if (!exported.has(name)) {
        fail(`page.js imports ${name}, which the package does not export (renaming with "as" is not supported)`);
    }
}
// In a block, the page's names cannot collide with the package's.
const pageBody = "{\n" + page.replace(importLine, "") + "}\n";

// Inline text ends at the first "</script" or "</style", whatever the
// context; neither script nor style has a reason to hold one.
const script = library + "\n" + pageBody;
if (/<\/script|<!--/i.test(script)) {
    fail('the scripts hold "</script" or "<!--", which would end or hide the inline script');
}
if (/<\/style/i.test(css)) {
    fail('page.css holds "</style"');
}

function replaceOnce(text, tag, replacement) {
    const parts = text.split(tag);
    if (parts.length !== 2) {
        fail(`index.html must hold ${tag} exactly once`);
    }
    return parts[0] + replacement + parts[1];
}

let out = replaceOnce(html, '<link rel="stylesheet" href="page.css">', `<style>\n${css}</style>`);
out = replaceOnce(out, '<script type="module" src="page.js"></script>', `<script type="module">\n${script}</script>`);

mkdirSync(dirname(output), { recursive: true });
writeFileSync(output, out);
