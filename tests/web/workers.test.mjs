// nds-calc/init in Debian's Chromium, where the main entry's top-level await
// does harm: a module worker that is sent a message at once, and a module
// service worker, which may not await at its top level at all. Both load the
// package as it was assembled, from a server the test starts on 127.0.0.1
// (a secure context, as service workers need).
import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import { createServer } from "node:http";
import { join } from "node:path";
import { after, before, test } from "node:test";
import { calculate } from "nds-calc";
import { launchChromium } from "./Chromium.mjs";

const packageFolder = process.env.NDS_NPM_PACKAGE;
if (!packageFolder) {
    throw new Error("NDS_NPM_PACKAGE must name the assembled package's folder");
}

// The workers as their authors write them: the handler is set at the top
// level, and each call awaits init(), which is cheap once it has settled. A
// service worker must await it in every event: the browser stops an idle one
// and starts it again without an install event.
const files = {
    "/index.html": ["text/html", '<!doctype html><link rel="icon" href="data:,"><title>workers</title>'],
    "/worker.js": [
        "text/javascript",
        `import { init, calculate } from "/nds-calc/init.js";
        onmessage = async (event) => {
            await init();
            postMessage(calculate(event.data, { rate: 20 }).vat.words);
        };`,
    ],
    "/service-worker.js": [
        "text/javascript",
        `import { init, calculate } from "/nds-calc/init.js";
        addEventListener("install", (event) => event.waitUntil(init()));
        addEventListener("message", (event) => {
            event.waitUntil(init().then(() => event.source.postMessage(calculate(event.data).net.words)));
        });`,
    ],
    "/nds-calc/init.js": ["text/javascript", readFileSync(join(packageFolder, "init.js"), "utf8")],
};

let browser;
let server;
let origin;
const errors = [];

before(async () => {
    server = createServer((request, response) => {
        const file = files[new URL(request.url, "http://x").pathname];
        if (request.method === "GET" && file !== undefined) {
            response.writeHead(200, { "content-type": `${file[0]}; charset=utf-8`, "cache-control": "no-store" });
            response.end(file[1]);
        } else {
            errors.push(`${request.method} ${request.url}: not served`);
            response.writeHead(404);
            response.end();
        }
    });
    await new Promise((resolve, reject) => {
        server.once("error", reject);
        server.listen(0, "127.0.0.1", resolve);
    });
    origin = `http://127.0.0.1:${server.address().port}`;
    browser = await launchChromium();
});

after(async () => {
    await browser?.close();
    if (server) {
        server.closeAllConnections();
        await new Promise((resolve) => server.close(resolve));
    }
});

// A fresh context's page at the server's origin; whatever the page or its
// workers log as an error fails the test.
async function withPage(body) {
    const context = await browser.newContext();
    try {
        const page = await context.newPage();
        page.on("pageerror", (error) => errors.push(error.message));
        page.on("console", (message) => message.type() === "error" && errors.push(message.text()));
        context.on("weberror", (error) => errors.push(error.error().message));
        await page.goto(`${origin}/index.html`);
        await body(page);
    } finally {
        await context.close();
    }
    assert.deepEqual(errors.splice(0), []);
}

// The page waits this long for an answer; a worker that dropped the message
// never gives one.
const patience = 10000;

test("a module worker answers a message posted the moment it was made", async () => {
    await withPage(async (page) => {
        const answer = await page.evaluate(
            ([amount, wait]) =>
                new Promise((resolve, reject) => {
                    const worker = new Worker("/worker.js", { type: "module" });
                    worker.onmessage = (event) => resolve(event.data);
                    worker.onerror = (event) => reject(new Error(`the worker failed: ${event.message}`));
                    worker.postMessage(amount);
                    setTimeout(() => reject(new Error("the worker never answered")), wait);
                }),
            ["1200", patience],
        );
        assert.equal(answer, calculate("1200", { rate: 20 }).vat.words);
    });
});

test("a module service worker registers and answers", async () => {
    await withPage(async (page) => {
        const answer = await page.evaluate(
            async ([amount, wait]) => {
                const registration = await navigator.serviceWorker.register("/service-worker.js", {
                    type: "module",
                    scope: "/",
                });
                await navigator.serviceWorker.ready;
                return new Promise((resolve, reject) => {
                    navigator.serviceWorker.onmessage = (event) => resolve(event.data);
                    registration.active.postMessage(amount);
                    setTimeout(() => reject(new Error("the service worker never answered")), wait);
                });
            },
            ["1180", patience],
        );
        assert.equal(answer, "одна тысяча рублей 00 копеек");
    });
});
