"""The full calling order that the hosts of the package test and of the binding tests run, and
the checks of one finished run.

Every host makes the same calls (see tests/package/full_order_host.c for the list), prints one
line per call ("LoadAddress = 1", "Initconfigini") and flushes it, in a folder of its own that
holds tovira.dll, Log.dll and the simulated printers beside the host's executable. check_run()
then compares, with what the expected_* files beside this module say:
  - the standard output (the hosts' lines and the library's own),
  - the simulated printers' journal of every printer and log call,
  - the day's log file of Log.dll (without its time stamps),
  - the simulated receipt, and the label picture: its size and where the lines were drawn.
"""
import pathlib
import struct
import zlib

HERE = pathlib.Path(__file__).resolve().parent

# The simulated receipt printer refuses the second QR code.
SCRIPT = "POS_S_BarcodeQR = 1001 0\n"

# The label of the configuration: 40 x 30 mm; the simulated printer draws 8 dots a millimetre.
LABEL_SIZE_DOTS = (320, 240)
# Rows of the label (in dots) that the three label lines occupy, and rows that stay blank below.
INKED_ROWS = [(0, 28), (30, 54), (54, 78)]
BLANK_ROWS = (110, 240)


def prepare(folder):
    """Writes the simulated printers' script into folder; returns the environment entries a run needs
    (paths relative to the folder, which is the host's current directory)."""
    (folder / "script.txt").write_text(SCRIPT)
    return {"TOVIRA_JOURNAL": "journal.txt", "TOVIRA_STANDIN_SCRIPT": "script.txt"}


def expected_lines(name):
    return (HERE / name).read_text(encoding="utf-8").splitlines()


def gbk_lines(data):
    """The lines of GBK text without their line ends (carriage returns before them dropped too)."""
    lines = data.decode("gbk", errors="backslashreplace").split("\n")
    if lines[-1] == "":
        lines.pop()
    return [line.rstrip("\r") for line in lines]


def compare(what, actual, expected, problems):
    """Appends the first difference of two lists of lines to problems."""
    for i, (a, e) in enumerate(zip(actual, expected)):
        if a != e:
            problems.append(f"{what}, line {i + 1}:\n  actual:   {a!r}\n  expected: {e!r}")
            return
    if len(actual) != len(expected):
        problems.append(f"{what}: {len(actual)} lines, expected {len(expected)}; "
                        f"first extra: {(actual + expected)[min(len(actual), len(expected))]!r}")


def gray_png(path):
    """Decodes an 8-bit grayscale PNG, no interlace: returns (width, height, rows of bytes)."""
    data = path.read_bytes()
    assert data[:8] == b"\x89PNG\r\n\x1a\n", f"{path.name} is not a PNG"
    pos, idat, header = 8, b"", None
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    width, height, depth, color, _, _, interlace = header
    assert (depth, color, interlace) == (8, 0, 0), f"{path.name}: not 8-bit gray"
    raw = zlib.decompress(idat)
    rows, previous = [], bytearray(width)
    for y in range(height):
        kind, line = raw[y * (width + 1)], bytearray(raw[y * (width + 1) + 1:(y + 1) * (width + 1)])
        for x in range(width):
            left = line[x - 1] if x else 0
            up, up_left = previous[x], previous[x - 1] if x else 0
            if kind == 1:
                line[x] = (line[x] + left) & 255
            elif kind == 2:
                line[x] = (line[x] + up) & 255
            elif kind == 3:
                line[x] = (line[x] + (left + up) // 2) & 255
            elif kind == 4:
                p = left + up - up_left
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - up_left)
                line[x] = (line[x] + (left if pa <= pb and pa <= pc else up if pb <= pc else up_left)) & 255
        rows.append(bytes(line))
        previous = line
    return width, height, rows


def dark_pixels(rows, first, last):
    return sum(1 for row in rows[first:last] for value in row if value < 128)


def check_run(folder, output, host_prefixes=()):
    """Checks a finished run in folder; output is the host's standard output as bytes, or None for
    a host that prints nothing. Lines that begin with one of host_prefixes are the host's own
    extras and are left out. Returns the list of problems found, empty when the run was right."""
    problems = []
    if output is not None:
        lines = [line for line in gbk_lines(output) if not line.startswith(tuple(host_prefixes))]
        compare("standard output", lines, expected_lines("expected_output.txt"), problems)

    journal = folder / "journal.txt"
    if not journal.exists():
        return problems + ["no journal"]
    compare("journal", gbk_lines(journal.read_bytes()), expected_lines("expected_journal.txt"), problems)

    logs = sorted(folder.glob("*.log"))
    if len(logs) != 1:
        problems.append(f"log files: {[p.name for p in logs]}, expected one")
    else:
        # "2026-12-22 09:36:05 INFO  pos加载成功": the time stamp is 20 characters.
        stamped = [line for line in gbk_lines(logs[0].read_bytes()) if line]
        compare("log file", [line[20:] for line in stamped], expected_lines("expected_log.txt"), problems)

    receipts = sorted(folder.glob("receipt-*.txt"))
    if [p.name for p in receipts] != ["receipt-1.txt"]:
        problems.append(f"receipts: {[p.name for p in receipts]}, expected receipt-1.txt")
    else:
        compare("receipt", receipts[0].read_text(encoding="utf-8").splitlines(),
                expected_lines("expected_receipt.txt"), problems)

    labels = sorted(folder.glob("label-*.png"))
    if [p.name for p in labels] != ["label-1.png"]:
        problems.append(f"labels: {[p.name for p in labels]}, expected label-1.png")
    else:
        width, height, rows = gray_png(labels[0])
        if (width, height) != LABEL_SIZE_DOTS:
            problems.append(f"label picture {width} x {height} dots, expected {LABEL_SIZE_DOTS}")
        else:
            for first, last in INKED_ROWS:
                if dark_pixels(rows, first, last) == 0:
                    problems.append(f"label rows {first} to {last}: no text drawn")
            if dark_pixels(rows, *BLANK_ROWS) != 0:
                problems.append(f"label rows {BLANK_ROWS[0]} to {BLANK_ROWS[1]}: drawn on, expected blank")
    return problems
