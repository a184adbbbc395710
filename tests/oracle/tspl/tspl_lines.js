// The command lines that the npm packages label-printer and tspl-generator emit for the values of
// each case: reads a JSON array of cases {id, command, values} from the file named by the first
// argument and prints one line per library and case: id, library and the command line (without
// its line end), separated by tabs.
// A case names only the libraries that have the command.
"use strict";
const fs = require("fs");
const labelPrinter = require("label-printer").commands.tspl;
const generator = require("tspl-generator");

const metric = generator.MeasurementSystem.METRIC;
const gen = generator.commands;

// command -> library -> function of the values giving the line.
const emitters = {
  SIZE: {
    "label-printer": (v) => new labelPrinter.TSPLSizeCommand(v.width, v.height, "metric").commandString,
    "tspl-generator": (v) => gen.size(v.width, v.height, metric),
  },
  GAP: {
    "label-printer": (v) => new labelPrinter.TSPLGapCommand(v.gap, v.offset, "metric").commandString,
    "tspl-generator": (v) => gen.gap(v.gap, v.offset, metric),
  },
  SPEED: { "tspl-generator": (v) => gen.speed(v.speed) },
  DENSITY: {
    "label-printer": (v) => new labelPrinter.TSPLDensityCommand(v.density).commandString,
    "tspl-generator": (v) => gen.density(v.density),
  },
  DIRECTION: {
    "label-printer": (v) =>
      new labelPrinter.TSPLDirectionCommand(v.direction === 1 ? "normal" : "inverse", v.mirror === 1).commandString,
  },
  CLS: {
    "label-printer": () => new labelPrinter.TSPLCLSCommand().commandString,
    "tspl-generator": () => gen.cls(),
  },
  BARCODE: {
    // Its generator gives CODE128 and EAN narrow = wide = the bar width.
    "label-printer": (v) =>
      labelPrinter.commandGenerator.barCode(v.content, v.x, v.y, v.type, v.height, v.rotation,
                                            ["none", "left", "center", "right"][v.readable],
                                            [undefined, "left", "center", "right"][v.alignment], v.narrow)
          .commandString,
    "tspl-generator": (v) =>
      gen.barcode(v.x, v.y, v.type, v.height, v.readable, v.rotation, v.narrow, v.wide, v.content),
  },
  TEXT: {
    "label-printer": (v) =>
      new labelPrinter.TSPLTextCommand(v.content, v.x, v.y, v.font, v.rotation, v.xMultiplication,
                                       v.yMultiplication, [undefined, "left", "center", "right"][v.alignment])
          .commandString,
    "tspl-generator": (v) =>
      gen.text(v.x, v.y, v.font, v.rotation, v.xMultiplication, v.yMultiplication, v.content),
  },
  QRCODE: {
    "label-printer": (v) =>
      new labelPrinter.TSPLQRCommand(v.content, v.x, v.y, v.cellWidth, v.ecc, v.mode, v.rotation, v.model)
          .commandString,
    "tspl-generator": (v) => gen.qrcode(v.x, v.y, v.ecc, v.cellWidth, v.mode, v.rotation, v.content),
  },
  PRINT: {
    "label-printer": (v) => new labelPrinter.TSPLPrintCommand(v.sets, v.copies).commandString,
    "tspl-generator": (v) => gen.print(v.sets),
  },
};

const cases = JSON.parse(fs.readFileSync(process.argv[2], "utf8"));
for (const c of cases) {
  const libraries = emitters[c.command];
  if (!libraries) throw new Error("no emitter for " + c.command);
  for (const [library, emit] of Object.entries(libraries)) {
    const line = emit(c.values).replace(/\r?\n$/, "");
    if (/[\t\r\n]/.test(line)) throw new Error("a line with a tab or a line end: " + JSON.stringify(line));
    process.stdout.write(`${c.id}\t${library}\t${line}\n`);
  }
}
