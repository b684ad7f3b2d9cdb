// The calculator window as a page: the same boxes, buttons, tab order, key
// filter and messages, over the npm package's calculation. Build.mjs inlines
// the package before this script and drops the import below, so the page is
// one file that needs nothing from the network.
import { AmountError, amountInWords, calculate, init, optionWord, version, wordOptions } from "nds-calc/init";

await init();

const box = (id) => document.getElementById(id);
const Edit1 = box("Edit1"); // gross amount
const Edit2 = box("Edit2");
const Edit3 = box("Edit3"); // VAT
const Edit4 = box("Edit4");
const Edit5 = box("Edit5"); // net amount
const Edit6 = box("Edit6");
const rateBox = box("rate");
const roundingBox = box("rounding");
const styleBox = box("style");
const currencyBox = box("currency");
const caseBox = box("case");
const fractionBox = box("fraction");
const status = box("status");

// --- The decimal separator --------------------------------------------------

// The browser's language stands for the window's locale. A separator the
// library refuses (the Arabic "٫", say) falls back to ".", as the window's
// does; the library is asked rather than a copy of its rule.
function decimalSeparator() {
    let separator = ".";
    try {
        const parts = new Intl.NumberFormat(navigator.language).formatToParts(1.5);
        separator = parts.find((part) => part.type === "decimal")?.value ?? ".";
        amountInWords(0, 0, { separator });
    } catch {
        separator = ".";
    }
    return separator;
}
const separator = decimalSeparator();

// --- The choices kept in the address ------------------------------------------

// The choices by a word: their select, how the notice names them, and the
// example each word shows, from the library's own line.
const firstPart = (line) => line.split(" 00 ")[0];
const wordChoices = [
    { name: "rounding", select: roundingBox, what: "Округление", taken: "не принято" },
    { name: "style", select: styleBox, what: "Вид «прописью»", taken: "не принят" },
    {
        name: "currency",
        select: currencyBox,
        what: "Валюта",
        taken: "не принята",
        // "доллар США" from "один доллар США 00 центов"
        example: (code) => firstPart(amountInWords(1, 0, { currency: code })).replace(/^\S+ /, ""),
    },
    {
        name: "case",
        select: caseBox,
        what: "Падеж",
        taken: "не принят",
        example: (word) => firstPart(amountInWords(1, 0, { case: word })),
    },
    {
        name: "fraction",
        select: fractionBox,
        what: "Копейки",
        taken: "не приняты",
        // "05 копеек" from "ноль рублей 05 копеек"
        example: (word) => amountInWords(0, 5, { fraction: word }).split(" ").slice(2).join(" "),
    },
];
const options = new Map(wordOptions().map((option) => [option.name, option]));
for (const { name, select, example } of wordChoices) {
    if (example !== undefined) {
        for (const word of options.get(name).words) {
            select.add(new Option(`${word}: ${example(word)}`, word));
        }
    }
}

const defaults = { rate: 18 };
for (const { name } of wordChoices) {
    defaults[name] = options.get(name).default;
}
const choice = { ...defaults };

// Whether calculate takes the option: the library's own rule and words.
function accepted(options) {
    try {
        calculate("0", options);
        return true;
    } catch {
        return false;
    }
}

function parseRate(text) {
    return /^\d{1,3}$/.test(text) && accepted({ rate: Number(text) }) ? Number(text) : undefined;
}

// A choice in the address that the page cannot take is dropped from it, and
// the user is told which and why: a link with ?rate=20.0 must not calculate
// at 18 % without a word.
const notice = box("notice");

function quoted(name, value) {
    const shown = value.length > 24 ? value.slice(0, 24) + "…" : value;
    return `${name}=${shown}`;
}

function readAddress() {
    const query = new URLSearchParams(location.search);
    const refused = [];
    const rateText = query.get("rate");
    if (rateText !== null) {
        const rate = parseRate(rateText);
        if (rate !== undefined) {
            choice.rate = rate;
        } else {
            refused.push(
                `Ставка из адреса страницы (${quoted("rate", rateText)}) не принята: нужно ` +
                    `${box("rate-rule").textContent}. Расчёт по ставке ${choice.rate}\u00A0%.`,
            );
        }
    }
    // A word is taken as the library reads it, in any case of its letters
    // (?currency=usd); the address then shows the library's word.
    for (const { name, what, taken } of wordChoices) {
        const word = query.get(name);
        if (word === null) {
            continue;
        }
        const read = optionWord(name, word);
        if (read !== undefined) {
            choice[name] = read;
        } else {
            refused.push(
                `${what} из адреса страницы (${quoted(name, word)}) ${taken}: возможны ` +
                    `${options.get(name).words.join(", ")}. Выбрано: ${choice[name]}.`,
            );
        }
    }
    notice.textContent = refused.join("\n");
    notice.hidden = refused.length === 0;
}

// Only the choices that differ from the defaults go into the address, and
// replaceState keeps the history as it is: Back leaves the page.
// The choices come first, in a fixed order; other parameters stay after them.
function writeAddress() {
    const query = new URLSearchParams();
    for (const name of Object.keys(defaults)) {
        if (choice[name] !== defaults[name]) {
            query.set(name, String(choice[name]));
        }
    }
    for (const [name, value] of new URLSearchParams(location.search)) {
        if (!(name in defaults)) {
            query.append(name, value);
        }
    }
    const search = query.toString();
    const address = location.pathname + (search ? "?" + search : "") + location.hash;
    try {
        history.replaceState(history.state, "", address);
    } catch {
        // A browser that refuses it for file:// keeps the choice for the visit.
    }
}

// The window's caption: "НДС" at 18 %, the rate named otherwise, with a
// no-break space between the rate and its sign.
function showCaption() {
    const caption = choice.rate === 18 ? "НДС" : `НДС ${choice.rate}\u00A0%`;
    document.title = caption;
    box("caption").textContent = caption;
}

function showChoice() {
    rateBox.value = String(choice.rate);
    rateBox.removeAttribute("aria-invalid");
    for (const { name, select } of wordChoices) {
        select.value = choice[name];
    }
    showCaption();
}

// --- Message boxes ------------------------------------------------------------

const dialog = box("message");
const dialogTitle = box("message-title");
const dialogText = box("message-text");

// The window's boxes: an empty amount is information, a text that is no
// number an error; a value out of range goes to the application's error
// box, titled with the application's name.
const applicationTitle = "Подсчет НДС";
const messageBoxes = {
    empty: { kind: "information", title: "Information" },
    bad_format: { kind: "error", title: "Error" },
    invalid_op: { kind: "error", title: applicationTitle },
    overflow: { kind: "error", title: applicationTitle },
};

// Modal, like the window's; Enter (on the focused OK) and Esc close it, and
// the browser gives the focus back to where it was.
// A click on the box outside its button, or on the backdrop, would move the
// focus off OK to the box itself, where Enter presses nothing; the window's
// box keeps its button focused.
dialog.addEventListener("mousedown", (event) => {
    if (event.target.closest("button") === null) {
        event.preventDefault();
    }
});

function showMessage(kind, title, text) {
    dialog.dataset.kind = kind;
    dialogTitle.textContent = title;
    dialogText.textContent = text;
    dialog.showModal();
}

// --- Writing the boxes --------------------------------------------------------

// A line wider than its box shows its start, as the window's boxes do: the
// end of a words line read alone would look like another amount.
function setText(edit, text) {
    edit.value = text;
    edit.setSelectionRange(0, 0);
    edit.scrollLeft = 0;
}

function overflows(edit) {
    return edit.value !== "" && edit.scrollWidth > edit.clientWidth;
}

// The whole line as a tooltip when it does not fit, decided when the pointer
// comes, so it follows the text, the width and the font of the moment.
function offerWholeLine(edit) {
    if (overflows(edit)) {
        edit.title = edit.value;
    } else {
        edit.removeAttribute("title");
    }
}

// A phone has no hover, nor has the keyboard: a result box focused by a tap
// or by Tab shows its whole line, wrapped, over the rows below it while it
// keeps the focus (a mouse has the tooltip). Over them, not between them: a
// line that moved the rows down would move them back up when the focus left
// at the touch of a row below, and the tap would land on whatever came up
// under the finger. Screen readers read the box's value; the copy is hidden
// from them.
function wholeLineOnFocus(edit) {
    const whole = document.createElement("p");
    whole.className = "whole-line";
    whole.hidden = true;
    whole.setAttribute("aria-hidden", "true");
    edit.closest(".box").after(whole);
    const show = () => {
        whole.textContent = edit.value;
        whole.hidden = !overflows(edit);
    };
    let byMouse = false;
    edit.addEventListener("pointerdown", (event) => {
        // The focus it gives comes within the same task.
        byMouse = event.pointerType === "mouse";
        setTimeout(() => (byMouse = false));
    });
    edit.addEventListener("focus", () => {
        if (!byMouse) {
            show();
        }
    });
    edit.addEventListener("blur", () => (whole.hidden = true));
    edit.addEventListener("input", () => whole.hidden || show());
}

// The last calculation: which box it read and the text it wrote there, so
// that a new choice can calculate again from the same amount.
let last = null;

function calculation(direction) {
    const source = direction === "gross" ? Edit1 : Edit5;
    let result;
    try {
        result = calculate(source.value, {
            direction,
            rate: choice.rate,
            rounding: choice.rounding,
            style: choice.style,
            currency: choice.currency,
            case: choice.case,
            fraction: choice.fraction,
            separator,
        });
    } catch (error) {
        if (!(error instanceof AmountError)) {
            throw error;
        }
        // All six texts exist before the first box is written: a failure
        // leaves every box as it was.
        const message = messageBoxes[error.kind];
        showMessage(message.kind, message.title, error.message);
        return;
    }
    // The order of the window: the box read first, then the others.
    if (direction === "gross") {
        setText(Edit1, result.gross.number);
        setText(Edit2, result.gross.words);
        setText(Edit4, result.vat.words);
        setText(Edit3, result.vat.number);
        setText(Edit6, result.net.words);
        setText(Edit5, result.net.number);
    } else {
        setText(Edit5, result.net.number);
        setText(Edit6, result.net.words);
        setText(Edit2, result.gross.words);
        setText(Edit1, result.gross.number);
        setText(Edit4, result.vat.words);
        setText(Edit3, result.vat.number);
    }
    last = { direction, text: source.value };
    status.textContent =
        `Сумма с НДС ${result.gross.number}, сумма без НДС ${result.net.number}, ` +
        `НДС составляет ${result.vat.number}`;
}

// A new rate or words choice applies to the amount on show, when its box
// still holds what the last calculation wrote there.
function recalculate() {
    if (last !== null && (last.direction === "gross" ? Edit1 : Edit5).value === last.text) {
        calculation(last.direction);
    }
}

// --- The key filter -----------------------------------------------------------

// Backspace, Enter, ",", "." and the digits pass; any other typed character
// is dropped without a word. Pasted or dropped text is not filtered: the
// calculation copes with spaces and both separators, and refuses the rest.
const allowed = /^[0-9.,]*$/;

function filterKeys(edit, direction) {
    // Typed characters arrive as insertText, from a keyboard and from most
    // phone keyboards alike (which send no usable key code).
    edit.addEventListener("beforeinput", (event) => {
        if (event.inputType === "insertText" && event.data !== null && !allowed.test(event.data)) {
            event.preventDefault();
        }
    });
    // A composition (an input method, a phone's word suggestions) cannot be
    // cancelled while it runs; a committed text with a refused character is
    // undone whole.
    let before = null;
    edit.addEventListener("compositionstart", () => {
        before = { value: edit.value, start: edit.selectionStart, end: edit.selectionEnd };
    });
    edit.addEventListener("compositionend", (event) => {
        if (before !== null && event.data && !allowed.test(event.data)) {
            const { value, start, end } = before;
            edit.value = value;
            edit.setSelectionRange(start, end);
        }
        before = null;
    });
    // Enter calculates from this box. It is handled on keydown and its
    // default prevented, or the same key would also press the OK of a
    // message box that the calculation opened.
    edit.addEventListener("keydown", (event) => {
        if (event.key === "Enter" && !event.isComposing && !event.ctrlKey && !event.metaKey) {
            event.preventDefault();
            calculation(direction);
        }
    });
}

filterKeys(Edit1, "gross");
filterKeys(Edit5, "net");

box("Button1").addEventListener("click", () => calculation("gross"));
box("Button3").addEventListener("click", () => calculation("net"));
// A page may close only a window that a script opened or that has no history
// to go back to (a file opened by a double click); elsewhere the browser
// keeps the tab, as it must.
box("Button2").addEventListener("click", () => window.close());

for (const edit of [Edit1, Edit2, Edit3, Edit4, Edit5, Edit6]) {
    edit.addEventListener("pointerenter", () => offerWholeLine(edit));
}
for (const edit of [Edit2, Edit3, Edit4, Edit6]) {
    wholeLineOnFocus(edit);
}

// --- Copy buttons -------------------------------------------------------------

// The clipboard API needs a secure context (https, localhost or a file);
// over plain http elsewhere the old copy command of a selection stands in.
async function copyText(edit) {
    const text = edit.value;
    try {
        await navigator.clipboard.writeText(text);
        return true;
    } catch {
        const focused = document.activeElement;
        const scrap = document.createElement("textarea");
        scrap.value = text;
        scrap.setAttribute("readonly", "");
        scrap.className = "visually-hidden";
        document.body.append(scrap);
        scrap.select();
        let copied = false;
        try {
            copied = document.execCommand("copy");
        } catch {
            copied = false;
        }
        scrap.remove();
        focused?.focus({ preventScroll: true });
        return copied;
    }
}

for (const button of document.querySelectorAll("button[data-copy]")) {
    const edit = box(button.dataset.copy);
    let shown = 0;
    button.addEventListener("click", async () => {
        const name = edit.labels[0]?.textContent ?? edit.getAttribute("aria-label");
        // An empty box leaves the clipboard as it was, and says so.
        if (edit.value === "") {
            button.classList.remove("copied");
            status.textContent = `Нечего копировать, поле пусто: ${name}`;
            return;
        }
        const copied = await copyText(edit);
        const outcome = copied ? "Скопировано" : "Не удалось скопировать";
        status.textContent = `${outcome}: ${name}`;
        if (copied) {
            button.classList.add("copied");
            clearTimeout(shown);
            shown = setTimeout(() => button.classList.remove("copied"), 1200);
        }
    });
}

// --- The choices --------------------------------------------------------------

// A choice the user makes answers the notice about the address's.
function chosen() {
    notice.hidden = true;
}

rateBox.addEventListener("input", () => {
    const rate = parseRate(rateBox.value.trim());
    if (rate === undefined) {
        rateBox.setAttribute("aria-invalid", "true");
        return;
    }
    rateBox.removeAttribute("aria-invalid");
    if (rate !== choice.rate) {
        chosen();
        choice.rate = rate;
        showCaption();
        writeAddress();
        recalculate();
    }
});
// A rate left half-typed goes back to the one in use.
rateBox.addEventListener("change", () => {
    if (parseRate(rateBox.value.trim()) === undefined) {
        showChoice();
    }
});
for (const { name, select } of wordChoices) {
    select.addEventListener("change", () => {
        chosen();
        choice[name] = select.value;
        writeAddress();
        recalculate();
    });
}
// Enter in the rate box would send the form: the page would load again.
box("settings").addEventListener("submit", (event) => event.preventDefault());

readAddress();
showChoice();
writeAddress();
box("version").textContent = version;
// Shown by default, for a page whose script never ran.
box("failure").hidden = true;
document.body.dataset.ready = "";
