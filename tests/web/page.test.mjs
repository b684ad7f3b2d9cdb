// The page nds-calc.html in Debian's Chromium: the window's boxes, keys and
// messages, the choices in the address, the copy buttons and a phone's width,
// each from file:// and from a static server on 127.0.0.1. Every test also
// checks that the page requested nothing but itself and logged no error.
import assert from "node:assert/strict";
import { copyFileSync, mkdtempSync, readFileSync, rmSync } from "node:fs";
import { createServer } from "node:http";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { after, before, describe, test } from "node:test";
import { pathToFileURL } from "node:url";
import { calculate } from "nds-calc";
import { launchChromium } from "./Chromium.mjs";

const pagePath = process.env.NDS_PAGE;
if (!pagePath) {
    throw new Error("NDS_PAGE must name the built nds-calc.html");
}

const boxes = ["Edit1", "Edit2", "Edit3", "Edit4", "Edit5", "Edit6"];

// The six texts in the boxes' order, from a result of the package.
function sixTexts(result) {
    return [
        result.gross.number,
        result.gross.words,
        result.vat.number,
        result.vat.words,
        result.net.number,
        result.net.words,
    ];
}

const texts1180 = [
    "1180,00",
    "одна тысяча сто восемьдесят рублей 00 копеек",
    "180,00",
    "сто восемьдесят рублей 00 копеек",
    "1000,00",
    "одна тысяча рублей 00 копеек",
];

let browser;
let folder;
let server;
// Every request the server answered, as "GET /path?query".
const served = [];
const origins = {};

before(async () => {
    // The page is served from a copy in a folder of the test's own, which
    // holds nothing else: a request for any other file would find nothing.
    folder = mkdtempSync(join(tmpdir(), "nds-page-"));
    copyFileSync(pagePath, join(folder, "nds-calc.html"));
    const body = readFileSync(join(folder, "nds-calc.html"));
    server = createServer((request, response) => {
        served.push(`${request.method} ${request.url}`);
        const url = new URL(request.url, "http://x");
        if (request.method === "GET" && url.pathname === "/nds-calc.html") {
            response.writeHead(200, { "content-type": "text/html; charset=utf-8" });
            response.end(body);
        } else if (request.method === "GET" && url.pathname === "/strict/nds-calc.html") {
            // The page under a policy of the server's, which the browser
            // enforces beside the page's own.
            const policy = url.searchParams.get("policy");
            response.writeHead(200, {
                "content-type": "text/html; charset=utf-8",
                ...(policy ? { "content-security-policy": policy } : {}),
            });
            response.end(body);
        } else {
            response.writeHead(404);
            response.end();
        }
    });
    await new Promise((resolve, reject) => {
        server.once("error", reject);
        server.listen(0, "127.0.0.1", resolve);
    });
    origins.file = pathToFileURL(join(folder, "nds-calc.html")).href;
    origins.http = `http://127.0.0.1:${server.address().port}/nds-calc.html`;
    browser = await launchChromium();
});

after(async () => {
    await browser?.close();
    if (server) {
        server.closeAllConnections();
        await new Promise((resolve) => server.close(resolve));
    }
    if (folder) {
        rmSync(folder, { recursive: true, force: true });
    }
});

// Opens the page in a fresh context, runs body with it and closes it. Then
// the page must have requested its own document alone (the server must have
// seen only that) and must have logged no error.
async function withPage(origin, options, body) {
    const { query = "", locale = "ru-RU", viewport = { width: 1024, height: 768 }, ...more } = options;
    const context = await browser.newContext({ locale, viewport, ...more });
    await context.grantPermissions(["clipboard-read", "clipboard-write"]);
    const address = origins[origin] + query;
    const requests = [];
    const errors = [];
    const servedBefore = served.length;
    try {
        const page = await context.newPage();
        page.on("request", (request) => requests.push(request.url()));
        page.on("pageerror", (error) => errors.push(error.message));
        page.on("console", (message) => {
            if (message.type() === "error" || message.type() === "warning") {
                errors.push(message.text());
            }
        });
        await page.goto(address);
        await page.waitForSelector("body[data-ready]", { timeout: 10000 });
        await body(page);
    } finally {
        await context.close();
    }
    const documentRequest = (url) => url.split("?")[0] === origins[origin];
    assert.deepEqual(requests.filter((url) => !documentRequest(url)), [], "requests that left the page");
    assert.ok(requests.length >= 1, "the page's own request was seen");
    const path = new URL(origins.http).pathname;
    assert.deepEqual(
        served.slice(servedBefore).filter((line) => line.split("?")[0] !== `GET ${path}`),
        [],
        "requests the server received beyond the page",
    );
    assert.deepEqual(errors, [], "errors the page logged");
}

// Pastes text into a box through the clipboard, as a user would with Ctrl+V.
async function paste(page, id, text) {
    await page.evaluate((copied) => navigator.clipboard.writeText(copied), text);
    await page.locator(`#${id}`).focus();
    await page.keyboard.press("Control+V");
}

const choiceIds = ["#rate", "#rounding", "#style", "#currency", "#case", "#fraction"];
const choices = (page) => Promise.all(choiceIds.map((id) => page.inputValue(id)));
// The choices of a page opened without any, after those given.
const defaultChoices = ["18", "auto", "plain", "RUB", "nominative", "digits"];
const chosen = (...given) => [...given, ...defaultChoices.slice(given.length)];

const values = (page) => page.evaluate((ids) => ids.map((id) => document.getElementById(id).value), boxes);

// The open message box: its title and text as a screen reader finds them
// (through aria-labelledby and aria-describedby), or null when none is open.
function openMessage(page) {
    return page.evaluate(() => {
        const dialog = document.querySelector("dialog[open]");
        if (dialog === null) {
            return null;
        }
        const named = (attribute) => document.getElementById(dialog.getAttribute(attribute))?.textContent;
        return {
            modal: dialog.matches(":modal"),
            kind: dialog.dataset.kind,
            title: named("aria-labelledby"),
            text: named("aria-describedby"),
            focused: document.activeElement?.textContent,
        };
    });
}

for (const origin of ["file", "http"]) {
    describe(`from ${origin}`, () => {
        test("the window's names, first focus and tab order", async () => {
            await withPage(origin, {}, async (page) => {
                assert.equal(await page.title(), "НДС");
                assert.equal(await page.evaluate(() => document.activeElement.id), "Edit1");
                // The window's accessible names, as AT-SPI reads them there.
                const named = [
                    ["textbox", "Сумма с НДС", "Edit1"],
                    ["textbox", "Сумма с НДС прописью", "Edit2"],
                    ["textbox", "НДС составляет", "Edit3"],
                    ["textbox", "НДС составляет прописью", "Edit4"],
                    ["textbox", "Сумма без НДС", "Edit5"],
                    ["textbox", "Сумма без НДС прописью", "Edit6"],
                    ["button", "OK, рассчитать от суммы с НДС", "Button1"],
                    ["button", "Close, закрыть окно", "Button2"],
                    ["button", "OK, рассчитать от суммы без НДС", "Button3"],
                ];
                for (const [role, name, id] of named) {
                    const control = page.getByRole(role, { name, exact: true });
                    assert.equal(await control.getAttribute("id"), id, name);
                }
                const copy = page.getByRole("button", { name: "Копировать сумму без НДС прописью", exact: true });
                assert.equal(await copy.getAttribute("data-copy"), "Edit6");
                assert.equal(await page.locator("[aria-live=polite]").count(), 1);

                // Tab runs as in the window: the gross section, then the VAT
                // and Close, then the net section; the copy buttons sit
                // between, the choices come last.
                // A box entered with the keyboard has its whole text selected.
                await page.locator("#Edit4").fill("сто рублей");
                await page.locator("#Edit1").focus();
                const order = ["Edit1"];
                for (let i = 0; i < 20; i++) {
                    await page.keyboard.press("Tab");
                    const focused = await page.evaluate(() => {
                        const element = document.activeElement;
                        const name = element.id || `copy ${element.dataset.copy}`;
                        return [name, element.selectionStart, element.selectionEnd];
                    });
                    order.push(focused[0]);
                    if (focused[0] === "Edit4") {
                        assert.deepEqual(focused.slice(1), [0, "сто рублей".length]);
                    }
                }
                const window = ["Edit1", "Button1", "Edit2", "Edit3", "Edit4", "Button2", "Edit5", "Edit6", "Button3"];
                assert.deepEqual(order.filter((id) => window.includes(id)).slice(0, 9), window);
                const last = order.indexOf("Button3");
                assert.deepEqual(order.slice(last + 1, last + 7), ["rate", "rounding", "style", "currency", "case", "fraction"]);
            });
        });

        test("a calculation fills the six boxes as the package calculates", async () => {
            // [box typed into, its text, how the calculation starts, fixed texts]
            const cases = [
                ["Edit1", "1180", "Enter", texts1180],
                ["Edit5", "1000", "Button3", texts1180],
                ["Edit1", "5,999", "Button1", null],
                ["Edit5", "1.5", "Enter", null],
                ["Edit1", "123456789012,34", "Enter", null],
            ];
            await withPage(origin, {}, async (page) => {
                for (const [id, text, start, fixed] of cases) {
                    const edit = page.locator(`#${id}`);
                    await edit.fill("");
                    await edit.pressSequentially(text);
                    if (start === "Enter") {
                        await edit.press("Enter");
                    } else {
                        await page.click(`#${start}`);
                    }
                    const direction = id === "Edit1" ? "gross" : "net";
                    const expected = sixTexts(calculate(text, { direction, separator: "," }));
                    const shown = await values(page);
                    assert.deepEqual(shown, expected, `${text} in ${id}`);
                    if (fixed) {
                        assert.deepEqual(shown, fixed, `${text} in ${id}`);
                    }
                    assert.equal(await openMessage(page), null);
                    const status = await page.locator("#status").textContent();
                    assert.ok(status.includes(expected[0]) && status.includes(expected[2]), status);
                }
                assert.equal((await values(page))[0], "123456789012,34");
            });
        });

        test("a words line shows its start, and the whole line on hover when it does not fit", async () => {
            await withPage(origin, {}, async (page) => {
                const long = calculate("123456789012,34", { separator: "," });
                await page.locator("#Edit5").pressSequentially("1000");
                await page.locator("#Edit5").press("Enter");
                await page.locator("#Edit1").fill("123456789012,34");
                await page.locator("#Edit1").press("Enter");
                const shown = await page.evaluate(() =>
                    ["Edit2", "Edit4", "Edit6", "Edit1"].map((id) => {
                        const edit = document.getElementById(id);
                        return [edit.scrollLeft, edit.selectionStart, edit.scrollWidth > edit.clientWidth];
                    }),
                );
                assert.deepEqual(shown, [
                    [0, 0, true],
                    [0, 0, true],
                    [0, 0, true],
                    [0, 0, false],
                ]);
                await page.hover("#Edit2");
                assert.equal(await page.getAttribute("#Edit2", "title"), long.gross.words);
                // With no pointer, the focus shows the whole line under the
                // box; a click does not, as the mouse has the tooltip.
                const wholeLine = (id) =>
                    page.evaluate((box) => {
                        const line = document.getElementById(box).closest(".box").nextElementSibling;
                        return line.matches(".whole-line") && !line.hidden ? line.textContent : null;
                    }, id);
                await page.focus("#Button1");
                await page.keyboard.press("Tab");
                assert.equal(await wholeLine("Edit2"), long.gross.words);
                await page.keyboard.press("Tab");
                assert.deepEqual([await wholeLine("Edit2"), await wholeLine("Edit3")], [null, null]);
                await page.click("#Edit4");
                assert.equal(await wholeLine("Edit4"), null);
                // A line that fits gets no tooltip: decided at the hover, after
                // the box's text changed.
                await page.locator("#Edit1").fill("1180");
                await page.locator("#Edit1").press("Enter");
                await page.hover("#Edit3");
                await page.hover("#Edit2");
                assert.equal(await page.getAttribute("#Edit2", "title"), null);
            });
        });

        test("an empty box and a text that is no number give the window's messages", async () => {
            // [box, text typed (or pasted, past the key filter), start, kind, title, text, closed by]
            const badFormat = "Неверный формат входных данных!";
            const application = "Подсчет НДС";
            const cases = [
                ["Edit1", "", "Enter", "information", "Information", "Введите число!", "Escape"],
                ["Edit5", "", "Button3", "information", "Information", "Введите число!", "Enter"],
                ["Edit5", "1.180,50", "Enter", "error", "Error", badFormat, "Enter"],
                ["Edit1", "paste:+", "Button1", "error", "Error", badFormat, "Escape"],
                ["Edit1", "9223372036854775808", "Enter", "error", application, "Invalid floating point operation.", "Enter"],
                ["Edit5", "paste:1e400", "Enter", "error", application, "Floating point overflow.", "Escape"],
            ];
            await withPage(origin, {}, async (page) => {
                await page.locator("#Edit1").pressSequentially("1180");
                await page.locator("#Edit1").press("Enter");
                for (const [id, text, start, kind, boxTitle, message, close] of cases) {
                    const before = await values(page);
                    const edit = page.locator(`#${id}`);
                    await edit.fill("");
                    if (text.startsWith("paste:")) {
                        await paste(page, id, text.slice(6));
                    } else {
                        await edit.pressSequentially(text);
                    }
                    const typed = await edit.inputValue();
                    if (start === "Enter") {
                        await edit.press("Enter");
                    } else {
                        await page.click(`#${start}`);
                    }
                    // The Enter that calculated does not also press the box's OK.
                    assert.deepEqual(
                        await openMessage(page),
                        { modal: true, kind, title: boxTitle, text: message, focused: "OK" },
                        `${JSON.stringify(text)} in ${id}`,
                    );
                    // Modal: a click on the page behind reaches nothing.
                    await page.mouse.click(5, 5);
                    await page.keyboard.press(close);
                    assert.equal(await openMessage(page), null, `${close} closes the box`);
                    const expected = [...before];
                    expected[boxes.indexOf(id)] = typed;
                    assert.deepEqual(await values(page), expected, "the boxes keep their texts");
                    assert.equal(
                        await page.evaluate(() => document.activeElement.id),
                        start === "Enter" ? id : start,
                        "the focus goes back",
                    );
                }
            });
        });

        test("the key filter lets digits, the separators and Backspace into the two amount boxes", async () => {
            await withPage(origin, {}, async (page) => {
                for (const id of ["Edit1", "Edit5"]) {
                    const edit = page.locator(`#${id}`);
                    await edit.pressSequentially("12a3 ,.-e+Ю5\t");
                    assert.equal(await edit.inputValue(), "123,.5", id);
                    await edit.focus();
                    await page.keyboard.press("End");
                    await page.keyboard.press("Backspace");
                    await page.keyboard.press("Backspace");
                    assert.equal(await edit.inputValue(), "123,", id);
                    // A commit of an input method with a refused character is
                    // dropped whole; one of digits passes.
                    await page.keyboard.insertText("7x");
                    await page.keyboard.insertText("45");
                    assert.equal(await edit.inputValue(), "123,45", id);
                }
                // The other four boxes take anything, and Enter there starts nothing.
                for (const id of ["Edit2", "Edit3", "Edit4", "Edit6"]) {
                    await page.locator(`#${id}`).pressSequentially("a 1-Ю");
                    await page.locator(`#${id}`).press("Enter");
                    assert.equal(await page.locator(`#${id}`).inputValue(), "a 1-Ю", id);
                }
                assert.equal(await openMessage(page), null);
                assert.deepEqual(await values(page), ["123,45", "a 1-Ю", "a 1-Ю", "a 1-Ю", "123,45", "a 1-Ю"]);
            });
        });

        test("the separator comes from the browser's language", async () => {
            // [language, the separator shown]; Arabic writes "٫", which the
            // library refuses, so the page falls back to ".".
            const cases = [
                ["ru-RU", ","],
                ["de-DE", ","],
                ["en-US", "."],
                ["ar-EG", "."],
            ];
            for (const [locale, separator] of cases) {
                await withPage(origin, { locale }, async (page) => {
                    if (locale === "ar-EG") {
                        const own = await page.evaluate(() =>
                            new Intl.NumberFormat(navigator.language)
                                .formatToParts(1.5)
                                .find((part) => part.type === "decimal").value,
                        );
                        assert.equal(own, "٫", "the browser's own separator is one the library refuses");
                    }
                    await page.locator("#Edit1").pressSequentially("1180,5");
                    await page.locator("#Edit1").press("Enter");
                    const expected = sixTexts(calculate("1180,5", { separator }));
                    assert.deepEqual(await values(page), expected, locale);
                    assert.equal(expected[0], `1180${separator}50`);
                });
            }
        });

        test("?rate=22 opens at 22 %, and the choices stay in the address", async () => {
            await withPage(origin, { query: "?rate=22" }, async (page) => {
                assert.equal(await page.inputValue("#rate"), "22");
                assert.equal(await page.title(), "НДС 22\u00A0%");
                assert.equal(await page.locator("#caption").textContent(), "НДС 22\u00A0%");
                await page.locator("#Edit1").pressSequentially("1180");
                await page.locator("#Edit1").press("Enter");
                const shown = await values(page);
                assert.deepEqual(shown, sixTexts(calculate("1180", { rate: 22, separator: "," })));
                assert.deepEqual([shown[2], shown[4]], ["212,79", "967,21"]);

                // A choice calculates the amount on show again, and goes into
                // the address without a new history entry.
                const entries = await page.evaluate(() => history.length);
                await page.selectOption("#style", "capital");
                assert.equal((await values(page))[1], `О${texts1180[1].slice(1)}`);
                await page.selectOption("#rounding", "half-up");
                await page.fill("#rate", "18");
                assert.equal(await page.title(), "НДС");
                assert.deepEqual(
                    await values(page),
                    sixTexts(calculate("1180", { rate: 18, rounding: "half-up", style: "capital", separator: "," })),
                );
                await page.fill("#rate", "20");
                await page.fill("#rate", "101");
                assert.equal(await page.getAttribute("#rate", "aria-invalid"), "true");
                assert.equal(await page.evaluate(() => location.search), "?rate=20&rounding=half-up&style=capital");
                assert.equal(await page.evaluate(() => history.length), entries);

                // The address opens the page with the same choices.
                await page.reload();
                await page.waitForSelector("body[data-ready]");
                assert.deepEqual(await choices(page), chosen("20", "half-up", "capital"));

                // The words choices too: a new line in another currency and case.
                await page.locator("#Edit1").pressSequentially("1180");
                await page.locator("#Edit1").press("Enter");
                await page.selectOption("#currency", "USD");
                await page.selectOption("#case", "genitive");
                await page.selectOption("#fraction", "words");
                const options = { rate: 20, rounding: "half-up", style: "capital", separator: ",", currency: "USD", case: "genitive", fraction: "words" };
                assert.deepEqual(await values(page), sixTexts(calculate("1180", options)));
                assert.equal((await values(page))[3], "Ста девяноста шести долларов США шестидесяти семи центов");
                assert.equal(
                    await page.evaluate(() => location.search),
                    "?rate=20&rounding=half-up&style=capital&currency=USD&case=genitive&fraction=words",
                );
                await page.reload();
                await page.waitForSelector("body[data-ready]");
                assert.deepEqual(await choices(page), ["20", "half-up", "capital", "USD", "genitive", "words"]);
            });
            // A choice in the address is read as the library reads it, and
            // written back in its words; other parameters stay after them.
            await withPage(origin, { query: "?ref=mail&fraction=WORDS&case=Творительный&currency=%20usd%20" }, async (page) => {
                assert.deepEqual(await choices(page), chosen("18", "auto", "plain", "USD", "instrumental", "words"));
                assert.equal(await page.evaluate(() => location.search), "?currency=USD&case=instrumental&fraction=words&ref=mail");
                await page.locator("#Edit1").pressSequentially("1180");
                await page.locator("#Edit1").press("Enter");
                const options = { separator: ",", currency: "USD", case: "instrumental", fraction: "words" };
                assert.deepEqual(await values(page), sixTexts(calculate("1180", options)));
            });
            // Choices the library refuses are dropped from the address, and
            // the page says which; a choice of the user's answers it.
            const notices = {
                rate: (text) =>
                    `Ставка из адреса страницы (rate=${text}) не принята: нужно целое число от 0 до 100. ` +
                    "Расчёт по ставке 18\u00A0%.",
                rounding: (text) =>
                    `Округление из адреса страницы (rounding=${text}) не принято: возможны auto, calculator, ` +
                    "half-up. Выбрано: auto.",
                style: (text) =>
                    `Вид «прописью» из адреса страницы (style=${text}) не принят: возможны plain, capital, ` +
                    "contract. Выбрано: plain.",
                currency: (text) =>
                    `Валюта из адреса страницы (currency=${text}) не принята: возможны RUB, USD, EUR, CNY, BYN, ` +
                    "KZT, UAH, GBP, CHF, TRY, INR, AMD, AED. Выбрано: RUB.",
                case: (text) =>
                    `Падеж из адреса страницы (case=${text}) не принят: возможны nominative, genitive, dative, ` +
                    "accusative, instrumental, prepositional. Выбрано: nominative.",
                fraction: (text) =>
                    `Копейки из адреса страницы (fraction=${text}) не приняты: возможны digits, words. Выбрано: digits.`,
            };
            // [query, the choices taken, the address left, the notice's lines]
            const cases = [
                [
                    "?rate=101&rounding=up&style=capital",
                    chosen("18", "auto", "capital"),
                    "?style=capital",
                    [notices.rate("101"), notices.rounding("up")],
                ],
                ["?rate=20.0", chosen(), "", [notices.rate("20.0")]],
                ["?rate=&style=Contract", chosen("18", "auto", "contract"), "?style=contract", [notices.rate("")]],
                ["?style=contracts", chosen(), "", [notices.style("contracts")]],
                [`?rate=${"9".repeat(40)}`, chosen(), "", [notices.rate(`${"9".repeat(24)}…`)]],
                ["?rate=0&rounding=half-up", chosen("0", "half-up"), "?rate=0&rounding=half-up", []],
                [
                    "?currency=XYZ&case=genitive&fraction=letters",
                    chosen("18", "auto", "plain", "RUB", "genitive"),
                    "?case=genitive",
                    [notices.currency("XYZ"), notices.fraction("letters")],
                ],
                ["?currency=RUR&case=gen", chosen(), "", [notices.case("gen")]],
            ];
            for (const [query, taken, left, lines] of cases) {
                await withPage(origin, { query }, async (page) => {
                    assert.deepEqual(await choices(page), taken, query);
                    assert.equal(await page.evaluate(() => location.search), left, query);
                    const notice = page.locator("#notice");
                    assert.equal(await notice.isVisible(), lines.length > 0, query);
                    if (lines.length > 0) {
                        assert.deepEqual((await notice.innerText()).split("\n"), lines, query);
                        await page.selectOption("#style", "contract");
                        assert.equal(await notice.isVisible(), false, query);
                    }
                });
            }
        });

        test("the choices offer exactly the library's words", async () => {
            // The package names its words in the message of a refused one.
            const words = (name) => {
                try {
                    calculate("1", { [name]: "?" });
                } catch (error) {
                    return error.message.split("one of: ")[1].split(", ");
                }
                throw new Error(`${name} "?" was accepted`);
            };
            await withPage(origin, {}, async (page) => {
                for (const name of ["rounding", "style", "currency", "case", "fraction"]) {
                    const offered = await page.$$eval(`#${name} option`, (options) => options.map((o) => o.value));
                    assert.deepEqual(offered, words(name), name);
                }
            });
        });

        test("a copy button copies its box, and a pasted text is not filtered", async () => {
            await withPage(origin, {}, async (page) => {
                const clipboard = () => page.evaluate(() => navigator.clipboard.readText());
                // An empty box copies nothing, and says so.
                await page.evaluate(() => navigator.clipboard.writeText("before"));
                await page.click("[data-copy=Edit3]");
                await page.waitForFunction(() => document.getElementById("status").textContent !== "");
                const nothing = await page.locator("#status").textContent();
                assert.equal(nothing, "Нечего копировать, поле пусто: НДС составляет");
                assert.equal(await clipboard(), "before");
                assert.equal(await page.locator("[data-copy=Edit3].copied").count(), 0);

                await page.locator("#Edit1").pressSequentially("1180");
                await page.locator("#Edit1").press("Enter");
                for (const [id, expected] of [
                    ["Edit4", texts1180[3]],
                    ["Edit5", texts1180[4]],
                    ["Edit2", texts1180[1]],
                ]) {
                    await page.evaluate(() => (document.getElementById("status").textContent = ""));
                    await page.click(`[data-copy=${id}]`);
                    await page.waitForFunction(() => document.getElementById("status").textContent !== "");
                    assert.equal(await clipboard(), expected, id);
                }
                const status = await page.locator("#status").textContent();
                assert.equal(status, "Скопировано: Сумма с НДС прописью");
                // Pasted into the gross box, the words pass the filter and are
                // refused by the calculation.
                await page.locator("#Edit1").fill("");
                await page.locator("#Edit1").focus();
                await page.keyboard.press("Control+V");
                assert.equal(await page.inputValue("#Edit1"), texts1180[1]);
                await page.keyboard.press("Enter");
                assert.equal((await openMessage(page))?.title, "Error");
            });
        });

        test("Close closes a window that the browser lets the page close", async () => {
            // Only one a script opened: a tab the user opened stays, as the
            // browser rules.
            await withPage(origin, {}, async (page) => {
                const [popup] = await Promise.all([
                    page.waitForEvent("popup"),
                    page.evaluate(() => window.open(location.href)),
                ]);
                await popup.waitForSelector("body[data-ready]");
                const closed = popup.waitForEvent("close", { timeout: 5000 });
                // The click's own last steps may find the page already gone
                // (seen on two busy cores): that failure is the success.
                await popup.click("#Button2").catch((error) => {
                    if (!popup.isClosed()) {
                        throw error;
                    }
                });
                await closed;
                assert.ok(popup.isClosed());
            });
        });

        test("on a phone's width everything fits and works", async () => {
            const phone = {
                viewport: { width: 360, height: 740 },
                isMobile: true,
                hasTouch: true,
                deviceScaleFactor: 2,
            };
            await withPage(origin, phone, async (page) => {
                const layout = await page.evaluate(() => {
                    const within = [...document.querySelectorAll("input, button, select")]
                        .filter((element) => element.closest("dialog") === null)
                        .filter((element) => {
                            const box = element.getBoundingClientRect();
                            return box.left < 0 || box.right > innerWidth;
                        })
                        .map((element) => element.id || element.dataset.copy);
                    const top = (id) => document.getElementById(id).getBoundingClientRect().top;
                    return {
                        overflow: document.documentElement.scrollWidth - innerWidth,
                        outside: within,
                        besideBox: Math.abs(top("Button1") - top("Edit1")) < 12,
                        font: parseFloat(getComputedStyle(document.getElementById("Edit1")).fontSize),
                    };
                });
                assert.deepEqual(layout, { overflow: 0, outside: [], besideBox: true, font: 16 });
                await page.locator("#Edit1").pressSequentially("1180");
                await page.tap("#Button1");
                assert.deepEqual(await values(page), texts1180);

                // A words line longer than its box: a tap shows it whole,
                // wrapped within the screen and on top, the last one too, and
                // opens no keyboard.
                const long = calculate("123456789012,34", { separator: "," });
                await page.locator("#Edit1").fill("123456789012,34");
                await page.tap("#Button1");
                const tapped = (id) =>
                    page.tap(`#${id}`).then(() =>
                        page.evaluate((box) => {
                            const line = document.getElementById(box).closest(".box").nextElementSibling;
                            const rect = line.getBoundingClientRect();
                            const bottom = document.elementFromPoint((rect.left + rect.right) / 2, rect.bottom - 2);
                            return {
                                focused: document.activeElement.id,
                                text: line.hidden ? null : line.textContent,
                                within: rect.left >= 0 && rect.right <= innerWidth,
                                wrapped: rect.height > 2.5 * parseFloat(getComputedStyle(line).fontSize),
                                whole: line.contains(bottom),
                                keyboard: document.activeElement.inputMode,
                            };
                        }, id),
                    );
                for (const [id, words] of [
                    ["Edit4", long.vat.words],
                    ["Edit2", long.gross.words],
                ]) {
                    assert.deepEqual(
                        await tapped(id),
                        { focused: id, text: words, within: true, wrapped: true, whole: true, keyboard: "none" },
                        id,
                    );
                }
                // The line closes when the focus leaves, and moves nothing:
                // a tap below it lands where it aimed.
                await page.tap("[data-copy=Edit6]");
                await page.waitForFunction(() =>
                    document.getElementById("status").textContent.startsWith("Скопировано"),
                );
                assert.equal(await page.evaluate(() => navigator.clipboard.readText()), long.net.words);
                assert.equal(await page.locator(".whole-line:visible").count(), 0);
            });
        });
    });
}

test("the page says it cannot calculate when its script never runs", async () => {
    const base = origins.http.replace("/nds-calc.html", "/strict/nds-calc.html");
    // [the server's policy, whether the failure shows]: the first blocks the
    // inline module, the second lets it run and blocks its WebAssembly.
    const cases = [
        ["", false],
        ["script-src 'self'", true],
        ["script-src 'self' 'unsafe-inline'", true],
    ];
    for (const [policy, fails] of cases) {
        const context = await browser.newContext({ locale: "ru-RU" });
        try {
            const page = await context.newPage();
            await page.goto(`${base}?policy=${encodeURIComponent(policy)}`);
            const failure = page.locator("#failure");
            if (fails) {
                await failure.waitFor({ state: "visible", timeout: 5000 });
                assert.match(await failure.innerText(), /^Расчёт не работает: браузер не выполнил сценарий страницы/);
                // What the user tries next changes nothing, and the text stays.
                await page.locator("#Edit1").pressSequentially("1180");
                await page.locator("#Edit1").press("Enter");
                assert.deepEqual(await values(page), ["1180", "", "", "", "", ""], policy);
                assert.ok(await failure.isVisible(), policy);
                assert.equal(await page.locator("body[data-ready]").count(), 0, policy);
            } else {
                await page.waitForSelector("body[data-ready]");
                // Past the second after which the failure would show.
                await page.waitForTimeout(1500);
                assert.equal(await failure.isVisible(), false, policy);
            }
        } finally {
            await context.close();
        }
    }
});

// Decodes a PNG screenshot in a blank page of the browser: [width, height,
// RGBA bytes].
async function pixels(page, png) {
    const blank = await page.context().newPage();
    try {
        return await blank.evaluate(async (base64) => {
            const bytes = Uint8Array.from(atob(base64), (c) => c.charCodeAt(0));
            const bitmap = await createImageBitmap(new Blob([bytes], { type: "image/png" }));
            const canvas = new OffscreenCanvas(bitmap.width, bitmap.height);
            const context = canvas.getContext("2d");
            context.drawImage(bitmap, 0, 0);
            return [bitmap.width, bitmap.height, [...context.getImageData(0, 0, bitmap.width, bitmap.height).data]];
        }, png.toString("base64"));
    } finally {
        await blank.close();
    }
}

// WCAG's contrast ratio of two sRGB colours, each [r, g, b] of 0 to 255.
function contrast(one, other) {
    const luminance = ([r, g, b]) => {
        const linear = (c) => (c <= 0.04045 * 255 ? c / 255 / 12.92 : ((c / 255 + 0.055) / 1.055) ** 2.4);
        return 0.2126 * linear(r) + 0.7152 * linear(g) + 0.0722 * linear(b);
    };
    const [high, low] = [luminance(one), luminance(other)].sort((x, y) => y - x);
    return (high + 0.05) / (low + 0.05);
}

test("in forced colours the focused box stands out and the copy icons keep their contrast", async () => {
    for (const colorScheme of ["dark", "light"]) {
        const options = { forcedColors: "active", colorScheme, deviceScaleFactor: 2 };
        await withPage("file", options, async (page) => {
            assert.ok(await page.evaluate(() => matchMedia("(forced-colors: active)").matches));
            // The region around the words box, without the focus and with it:
            // at least a ring of the box's size must differ.
            const box = await page.locator("#Edit2").evaluate((edit) => {
                const rect = edit.closest(".box").getBoundingClientRect();
                return { x: rect.x - 4, y: rect.y - 4, width: rect.width + 8, height: rect.height + 8 };
            });
            await page.evaluate(() => document.activeElement.blur());
            const [width, height, before] = await pixels(page, await page.screenshot({ clip: box }));
            await page.focus("#Edit2");
            const [, , after] = await pixels(page, await page.screenshot({ clip: box }));
            let changed = 0;
            for (let i = 0; i < before.length; i += 4) {
                if (before[i] !== after[i] || before[i + 1] !== after[i + 1] || before[i + 2] !== after[i + 2]) {
                    changed++;
                }
            }
            const ring = 2 * (width + height);
            assert.ok(changed >= ring, `${colorScheme}: ${changed} pixels changed with the focus, fewer than ${ring}`);

            // The copy icon against its button's background, the colour most
            // of the button has: at least the 4.5:1 of text.
            const [, , icon] = await pixels(page, await page.locator("[data-copy=Edit1]").screenshot());
            const counts = new Map();
            const colours = [];
            for (let i = 0; i < icon.length; i += 4) {
                const colour = [icon[i], icon[i + 1], icon[i + 2]];
                colours.push(colour);
                counts.set(colour.join(), (counts.get(colour.join()) ?? 0) + 1);
            }
            const background = [...counts].sort((x, y) => y[1] - x[1])[0][0].split(",").map(Number);
            const best = Math.max(...colours.map((colour) => contrast(colour, background)));
            assert.ok(best >= 4.5, `${colorScheme}: the icon's best contrast is ${best.toFixed(2)}:1`);
        });
    }
});
