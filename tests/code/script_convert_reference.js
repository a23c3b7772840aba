// Reference values of the script conversions and comparisons from node's ECMAScript engine.
// Argument: a JSON table of values [kind, payload]: ["n", double bits in hex], ["s", UTF-8 in
// hex], ["b", 0|1], ["u"], ["null"], ["i32", n], ["i64", decimal text], ["obj"] (an object whose
// valueOf gives 42). Integer kinds are numbers here.
// Output, one line per value: "v i number string|- int32 uint32" (number as text: NaN,
// Infinity, -0 or the shortest digits; string as UTF-8 hex, "-" for objects), then one line per
// pair: "p i j loose strict less" (1/0, and t/f/u for less).
//
// The runner's own rules that the Part states and ECMAScript does not follow:
// - undefined converts to the number 0;
// - strict equality compares numbers and bools by their numeric values;
// - the 32-bit integers of magnitudes of 2^63 and more are 0.
'use strict';

const table = JSON.parse(process.argv[2]);

function decode([kind, payload]) {
    switch (kind) {
    case 'n': {
        const view = new DataView(new ArrayBuffer(8));
        view.setBigUint64(0, BigInt('0x' + payload));
        return view.getFloat64(0);
    }
    case 's': return Buffer.from(payload, 'hex').toString('utf8');
    case 'b': return payload !== 0;
    case 'u': return undefined;
    case 'null': return null;
    case 'i32': return payload;
    case 'i64': return Number(payload);
    case 'obj': return { valueOf() { return 42; } };
    }
    throw new Error('unknown kind ' + kind);
}

const values = table.map(decode);

const toNumber = (v) => (v === undefined ? 0 : Number(v));
const big = (x) => Math.abs(x) >= 2 ** 63;
const toInt32 = (v) => (big(toNumber(v)) ? 0 : toNumber(v) | 0);
const toUint32 = (v) => (big(toNumber(v)) ? 0 : toNumber(v) >>> 0);
const numberText = (x) => (Object.is(x, -0) ? '-0' : String(x));
const isNumeric = (v) => typeof v === 'number' || typeof v === 'boolean';

function strict(a, b) {
    if (isNumeric(a) && isNumeric(b)) return Number(a) === Number(b);
    return a === b;
}

function less(a, b) {
    const pa = typeof a === 'object' && a !== null ? a.valueOf() : a;
    const pb = typeof b === 'object' && b !== null ? b.valueOf() : b;
    if (typeof pa === 'string' && typeof pb === 'string') return pa < pb ? 't' : 'f';
    const x = toNumber(pa), y = toNumber(pb);
    if (Number.isNaN(x) || Number.isNaN(y)) return 'u';
    return x < y ? 't' : 'f';
}

const lines = [];
values.forEach((v, i) => {
    const text = typeof v === 'object' && v !== null ? '-' : Buffer.from(String(v), 'utf8').toString('hex') || '""';
    lines.push(`v ${i} ${numberText(toNumber(v))} ${text} ${toInt32(v)} ${toUint32(v)}`);
});
values.forEach((a, i) => {
    values.forEach((b, j) => {
        lines.push(`p ${i} ${j} ${a == b ? 1 : 0} ${strict(a, b) ? 1 : 0} ${less(a, b)}`);
    });
});
process.stdout.write(lines.join('\n') + '\n');
