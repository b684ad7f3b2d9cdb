// nds-calc must answer as the host's nds does: the corpus and option sets
// of the cross builds' comparison (tests/cli/matches_host.py, which writes
// them here) go through both, and every field of every TSV row must be the
// same. WebAssembly is where the arithmetic runs most differently from the
// host: 32-bit size_t, no 128-bit division instruction, another compiler.
import { test } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { existsSync } from "node:fs";
import { dirname } from "node:path";

import { calculate } from "nds-calc";

const hostNds = process.env.NDS_HOST_NDS;
const script = process.env.NDS_MATCHES_HOST;
const count = 100000;

// The corpus and the option sets, as the Python script defines them.
function corpusAndOptions() {
    const program = [
        "import json, sys",
        `sys.path.insert(0, ${JSON.stringify(dirname(script))})`,
        "import matches_host as m",
        `lines = m.corpus(${count}, 0x4E445320).decode('utf-8').split('\\n')[:-1]`,
        "json.dump({'lines': lines, 'options': m.OPTION_SETS}, sys.stdout)",
    ].join("\n");
    return JSON.parse(execFileSync("python3", ["-c", program], { maxBuffer: 1 << 28 }).toString("utf8"));
}

function optionsOf(args) {
    const names = {
        "--from": "direction",
        "--rate": "rate",
        "--rounding": "rounding",
        "--style": "style",
        "--decimal-separator": "separator",
    };
    const options = {};
    for (let i = 0; i < args.length; i += 2) {
        const name = names[args[i]];
        assert.ok(name, `an option of nds that nds-calc has no name for: ${args[i]}`);
        options[name] = name === "rate" ? Number(args[i + 1]) : args[i + 1];
    }
    return options;
}

// The fields after the input: gross, its words, net, its words, VAT, its
// words and the error message.
function ndsCalcRow(text, options) {
    try {
        const r = calculate(text, options);
        return [r.gross.number, r.gross.words, r.net.number, r.net.words, r.vat.number, r.vat.words, ""];
    } catch (error) {
        assert.equal(error.name, "AmountError", `${JSON.stringify(text)}: ${error}`);
        return ["", "", "", "", "", "", error.message];
    }
}

test("nds-calc answers the corpus as the host's nds", () => {
    assert.ok(hostNds && existsSync(hostNds), `no host nds at ${hostNds}: build the default preset first`);
    const { lines, options: optionSets } = corpusAndOptions();
    assert.equal(lines.length, count);
    const input = lines.join("\n") + "\n";
    for (const args of optionSets) {
        const options = optionsOf(args);
        let tsv;
        try {
            tsv = execFileSync(hostNds, ["--format", "tsv", ...args], {
                input,
                maxBuffer: 1 << 30,
                env: { ...process.env, LC_ALL: "C.UTF-8" },
            });
        } catch (error) {
            // nds exits 1 when any line is no amount; its output is whole.
            assert.equal(error.status, 1, String(error));
            tsv = error.stdout;
        }
        const rows = tsv.toString("utf8").split("\n");
        assert.equal(rows.length, count + 2, `${args.join(" ")}: rows`);
        let calculated = 0;
        for (let i = 0; i < count; i++) {
            const host = rows[i + 1].split("\t").slice(1);
            const ours = ndsCalcRow(lines[i], options);
            if (host.join("\t") !== ours.join("\t")) {
                assert.deepEqual(ours, host, `${args.join(" ")}: line ${i + 1}, ${JSON.stringify(lines[i])}`);
            }
            calculated += ours[6] === "" ? 1 : 0;
        }
        // Two sides that both fail on everything would agree too.
        assert.ok(calculated > count / 4, `${args.join(" ")}: only ${calculated} calculated`);
    }
});
