// Starts Debian's Chromium under playwright-core. Playwright's own browser
// download cannot work here, so the browser is the one installed: CHROMIUM
// if set, else chromium on PATH.
import { accessSync, constants } from "node:fs";
import { delimiter, join } from "node:path";
import { chromium } from "playwright-core";

export function chromiumPath() {
    if (process.env.CHROMIUM) {
        return process.env.CHROMIUM;
    }
    for (const folder of (process.env.PATH ?? "").split(delimiter)) {
        for (const name of ["chromium", "chromium-browser"]) {
            const candidate = join(folder || ".", name);
            try {
                accessSync(candidate, constants.X_OK);
                return candidate;
            } catch {
                // not in this folder
            }
        }
    }
    throw new Error("Chromium not found: install Debian's chromium, or set CHROMIUM to the browser");
}

// Playwright adds --no-sandbox and makes a new, empty user data folder; the
// flags keep the browser's own traffic (updates, sync, QUIC probes) off, so
// that any request seen comes from the page.
export function launchChromium() {
    return chromium.launch({
        executablePath: chromiumPath(),
        headless: true,
        args: [
            "--headless",
            "--disable-gpu",
            "--disable-quic",
            "--no-first-run",
            "--disable-background-networking",
            "--disable-component-update",
            "--disable-sync",
        ],
    });
}
