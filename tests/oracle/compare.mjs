// Holds the open receipt driver's ESC/POS bytes against those of two other libraries, for the
// commands they encode too: @point-of-sale/receipt-printer-encoder (size, emphasis, underline,
// reverse, font, alignment, CODE128, QR code store and print) and receiptline (partial cut,
// alignment, CODE128 module width, height and characters below). Neither encodes GBK text
// faithfully, so Chinese text is held against iconv-lite's GBK bytes themselves.
//   node compare.mjs PROGRAM [ARGUMENTS...]   (PROGRAM prints our cases: escpos_cases)
// Exit code 0 when every case is found verbatim in the other library's output, 1 otherwise.
import { execFileSync } from 'node:child_process';
import { createRequire } from 'node:module';
import ReceiptPrinterEncoder from '@point-of-sale/receipt-printer-encoder';

const require = createRequire(import.meta.url);
const receiptline = require('receiptline');
const iconv = require('iconv-lite');

const hex = (bytes) => Array.from(bytes, (b) => b.toString(16).padStart(2, '0')).join(' ');
const encoder = () => new ReceiptPrinterEncoder({ language: 'esc-pos' });
const line = (doc) => hex(Buffer.from(receiptline.transform(doc, { command: 'escpos', cpl: 48, encoding: 'cp936',
                                                                     spacing: false, cutting: true }), 'binary'));

const [program, ...args] = process.argv.slice(2);
const ours = new Map();
for (const text of execFileSync(program, args, { encoding: 'latin1' }).split(/\r?\n/)) {
  const [name, ...bytes] = text.trim().split(' ');
  if (name) ours.set(name, bytes.join(' '));
}

// Each case: the other library's output, which must hold our bytes verbatim.
const theirs = new Map();
for (let w = 1; w <= 8; ++w) {
  for (let h = 1; h <= 8; ++h) {
    if (w !== 1 || h !== 1) theirs.set(`size-${w}-${h}`, ['receipt-printer-encoder', hex(encoder().size(w, h).text('A').encode())]);
  }
}
const styles = { bold: (e, on) => e.bold(on), underline: (e, on) => e.underline(on), reverse: (e, on) => e.invert(on),
                 'font-b': (e, on) => e.font(on ? 'B' : 'A') };
for (const [name, set] of Object.entries(styles)) {
  const e = encoder();
  set(e, true);
  e.line('A');
  set(e, false);
  e.line('B');
  const bytes = hex(e.encode());
  theirs.set(`${name}-on`, ['receipt-printer-encoder', bytes]);
  theirs.set(`${name}-off`, ['receipt-printer-encoder', bytes]);
}
const aligned = (align) => hex(encoder().align(align).barcode('{A1', 'code128', { height: 60, width: 1, text: true }).encode());
theirs.set('align-center', ['receipt-printer-encoder', aligned('center')]);
theirs.set('align-right', ['receipt-printer-encoder', aligned('right')]);
theirs.set('align-left', ['receipt-printer-encoder', aligned('right')]);  // which ends with ESC a 0
const centeredByReceiptline = line('{code:12345;option:code128,2,60,hri}');
theirs.set('cut-partial', ['receiptline', line('A')]);
theirs.set('code128-width', ['receiptline', centeredByReceiptline]);
theirs.set('code128-height', ['receiptline', centeredByReceiptline]);
theirs.set('code128-hri-below', ['receiptline', centeredByReceiptline]);
theirs.set('code128-data', ['receipt-printer-encoder',
                            hex(encoder().barcode('{A12345', 'code128', { height: 60, width: 2, text: true }).encode())]);
for (const data of ['https://example.com/qr', '7'.repeat(300)]) {
  for (const level of ['l', 'm', 'q', 'h']) {
    for (let size = 1; size <= 8; ++size) {
      theirs.set(`qr-${data.length}-${level}-${size}`,
                 ['receipt-printer-encoder', hex(encoder().qrcode(data, { model: 2, size, errorlevel: level }).encode())]);
    }
  }
}
theirs.set('gbk-text', ['iconv-lite GBK', hex(iconv.encode('奶茶 合计 24.00 元', 'gbk'))]);
// The other receipt library centres its codes with ESC a 1 too.
theirs.set('align-center/receiptline', ['receiptline', centeredByReceiptline]);
ours.set('align-center/receiptline', ours.get('align-center'));

let failures = 0;
for (const [name, [library, bytes]] of theirs) {
  const mine = ours.get(name);
  if (mine === undefined || mine === '') {
    console.log(`MISSING ${name}: no bytes of ours`);
    ++failures;
  } else if (!` ${bytes} `.includes(` ${mine} `)) {
    console.log(`DIFFERS ${name}: ours ${mine}\n        ${library}: ${bytes}`);
    ++failures;
  }
}
for (const name of ours.keys()) {
  if (!theirs.has(name)) {
    console.log(`UNCOMPARED ${name}`);
    ++failures;
  }
}
console.log(`${theirs.size - failures} of ${theirs.size} cases equal`);
process.exit(failures === 0 ? 0 : 1);
