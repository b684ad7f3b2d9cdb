// The page's screenshot for the README: desktop width, after 1180 and Enter.
//   node Screenshot.mjs PAGE_HTML OUTPUT_PNG
import { pathToFileURL } from "node:url";
import { launchChromium } from "./Chromium.mjs";

const [pagePath, output] = process.argv.slice(2);
if (!output) {
    console.error("usage: node Screenshot.mjs PAGE_HTML OUTPUT_PNG");
    process.exit(2);
}

const browser = await launchChromium();
try {
    const context = await browser.newContext({
        locale: "ru-RU",
        viewport: { width: 560, height: 640 },
        deviceScaleFactor: 1,
    });
    const page = await context.newPage();
    await page.goto(pathToFileURL(pagePath).href);
    await page.waitForSelector("body[data-ready]");
    await page.locator("#Edit1").pressSequentially("1180");
    await page.locator("#Edit1").press("Enter");
    await page.locator("#Edit2").waitFor();
    // The page's own height, not the viewport's, and no caret to blink.
    const height = await page.evaluate(() => Math.ceil(document.body.getBoundingClientRect().height));
    await page.setViewportSize({ width: 560, height });
    await page.screenshot({ path: output, caret: "hide", animations: "disabled" });
} finally {
    await browser.close();
}
