// nds-calc: Russian VAT (НДС) and amounts in Russian words, by the library
// of «Подсчет НДС» compiled to WebAssembly. The module is embedded in
// init.js, so the package needs no fetch, no file system and no bundler
// plugin, in Node, in a bundler or in a page opened from file://.
//
// This entry awaits the compilation at the top level, so that its functions
// can be called as soon as the import has resolved. Top-level await also
// makes it an ES module that require() cannot load, and it delays a module
// worker's first handler: nds-calc/init is the same without it.
import { init } from "./init.js";

await init();

export { AmountError, amountInWords, calculate, numberInWords, optionWord, version, wordOptions } from "./init.js";
