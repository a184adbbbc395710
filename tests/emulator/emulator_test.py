#!/usr/bin/env python3
"""The printer emulator tovira-printer end to end, run by CTest (one part per test):

  Faults      every fault state answered over loopback TCP (DLE EOT, ESC ! ?) and nothing printed in
              it; --strict's exit code; --close-after, --stall and --rate
  Serial      ESC/POS and TSPL through socat pseudo-terminal pairs (natively the pty itself, under
              Wine the pty mapped as a COM port)
  SamePaper   receipts: the same calls through the simulated POSDLL.dll and through the open one into
              the emulator give the same picture, pixel for pixel; ZBar reads every code
  SameLabels  labels likewise through the simulated and the open tsclib.dll
  Demo        the sample order (scripts/demo-run.sh) through tovira.dll and the open drivers to the
              emulator: its receipt is the simulator's, its labels too (at the ink threshold), ZBar
              reads its codes

  emulator_test.py PART --build BUILD_DIR --work WORK_DIR [--wine-run SCRIPT]

Every wait is bounded; a part that cannot run here (no socat) exits 77 (skipped). A passing part
removes its work folder unless TOVIRA_KEEP_SCENARIOS=1.
"""
import argparse
import os
import pathlib
import re
import shutil
import socket
import subprocess
import sys
import threading
import time

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent.parent / "full_order"))
import full_order  # noqa: E402

SKIP = 77


class Failure(Exception):
    pass


def check(condition, message):
    if not condition:
        raise Failure(message)


# ---------------------------------------------------------------------------------------------
# Programs of the build

class Build:
    def __init__(self, build, wine_run):
        self.build = build
        self.wine = [wine_run] if wine_run else []
        self.exe = ".exe" if os.path.exists(os.path.join(build, "bin", "tovira-printer.exe")) else ""

    def command(self, program, *args):
        return self.wine + [program] + list(args)

    @property
    def emulator(self):
        return os.path.join(self.build, "bin", "tovira-printer" + self.exe)

    def library_folder(self, which):
        """The folder of a library: the simulated ones in bin/, the open drivers in drivers/."""
        return os.path.join(self.build, "bin" if which == "simulated" else "drivers")


class Emulator:
    """tovira-printer running in the background, its standard output read line by line."""

    def __init__(self, build, out, *args, cwd=None):
        os.makedirs(out, exist_ok=True)
        self.stderr_path = os.path.join(out, "emulator-stderr.txt")
        self.stderr = open(self.stderr_path, "wb")
        self.process = subprocess.Popen(build.command(build.emulator, "--out", out, *args), cwd=cwd or out,
                                        stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=self.stderr)
        self.lines = []
        self.cond = threading.Condition()
        threading.Thread(target=self._read, daemon=True).start()

    def _read(self):
        for raw in self.process.stdout:
            with self.cond:
                self.lines.append(raw.decode("utf-8", "replace").rstrip("\r\n"))
                self.cond.notify_all()
        with self.cond:
            self.lines.append(None)
            self.cond.notify_all()

    def wait_line(self, pattern, timeout=60):
        """The first match of pattern on a line of standard output, within timeout seconds."""
        deadline = time.monotonic() + timeout
        with self.cond:
            while True:
                for line in self.lines:
                    if line is None:
                        raise Failure("tovira-printer ended before printing %r; stderr: %s" % (pattern, self.errors()))
                    m = re.search(pattern, line)
                    if m:
                        return m
                left = deadline - time.monotonic()
                if left <= 0:
                    raise Failure("tovira-printer did not print %r within %d s" % (pattern, timeout))
                self.cond.wait(left)

    def port(self, language):
        return int(self.wait_line(language + r" listening on 127\.0\.0\.1:(\d+)").group(1))

    def finish(self, timeout=60):
        """Waits for the emulator to end by itself (--exit-after-jobs, --timeout); its exit code."""
        try:
            return self.process.wait(timeout)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait(10)
            raise Failure("tovira-printer did not end within %d s" % timeout)
        finally:
            self.stderr.close()

    def stop(self):
        if self.process.poll() is None:
            self.process.terminate()
            try:
                self.process.wait(10)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait(10)
        self.stderr.close()

    def errors(self):
        if not self.stderr.closed:
            self.stderr.flush()
        with open(self.stderr_path, "rb") as f:
            return f.read().decode("utf-8", "replace")


def connect(port, timeout=10):
    s = socket.create_connection(("127.0.0.1", port), timeout=timeout)
    s.settimeout(timeout)
    return s


def receive(s, count, timeout=10):
    s.settimeout(timeout)
    data = b""
    while len(data) < count:
        piece = s.recv(count - len(data))
        if not piece:
            break
        data += piece
    return data


# ---------------------------------------------------------------------------------------------
# Pictures: 8-bit grayscale PNG files as render/ writes them

def read_png(path):
    """(width, height, pixels): the picture's rows joined, one byte a pixel."""
    width, height, rows = full_order.gray_png(pathlib.Path(path))
    return width, height, b"".join(rows)


def compare_pictures(expected_path, actual_path, threshold=None):
    """Pixel for pixel; with threshold, both pictures read as ink (< threshold) or paper."""
    ew, eh, e = read_png(expected_path)
    aw, ah, a = read_png(actual_path)
    check((ew, eh) == (aw, ah), "%s is %dx%d, %s is %dx%d" % (actual_path, aw, ah, expected_path, ew, eh))
    if threshold is not None:
        e = bytes(0 if v < threshold else 255 for v in e)
        a = bytes(0 if v < threshold else 255 for v in a)
    if e != a:
        differing = [i for i in range(len(e)) if e[i] != a[i]]
        first = differing[0]
        raise Failure("%s differs from %s in %d pixels, first at (%d, %d): %d instead of %d" %
                      (actual_path, expected_path, len(differing), first % ew, first // ew, a[first], e[first]))


def scan(picture):
    result = subprocess.run(["zbarimg", "--quiet", "--raw", "-Sbinary", picture], stdout=subprocess.PIPE,
                            stderr=subprocess.DEVNULL, timeout=120)
    return result.stdout


# ---------------------------------------------------------------------------------------------
# Calls through library_host

def escape(text):
    """A call file's field: bytes as they are but tab, line ends, backslash and controls as \\xHH."""
    if isinstance(text, str):
        text = text.encode("gbk")
    out = ""
    for b in text:
        if b < 0x20 or b == 0x7F or b == 0x5C or b >= 0x80:
            out += "\\x%02X" % b
        else:
            out += chr(b)
    return out


def write_calls(path, calls):
    with open(path, "w", encoding="ascii") as f:
        for call in calls:
            f.write("\t".join(escape(a) if isinstance(a, (bytes, str)) and i else str(a) if i else a
                              for i, a in enumerate(call)) + "\n")


def run_host(build, folder, library_folder, libraries, calls, env=None, extra_files=()):
    """library_host in folder beside copies of libraries (from library_folder), making calls."""
    os.makedirs(folder, exist_ok=True)
    host = os.path.join(build.build, "tests", "library_host" + build.exe)
    shutil.copy(host, folder)
    for library in libraries:
        shutil.copy(os.path.join(library_folder, library), folder)
    for name, text in extra_files:
        with open(os.path.join(folder, name), "w") as f:
            f.write(text)
    write_calls(os.path.join(folder, "calls.txt"), calls)
    environment = dict(os.environ)
    environment.update(env or {})
    result = subprocess.run(build.command(os.path.join(folder, "library_host" + build.exe), "calls.txt"),
                            cwd=folder, env=environment, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                            stderr=subprocess.PIPE, timeout=240)
    output = result.stdout.decode("utf-8", "replace")
    check(result.returncode == 0, "library_host in %s failed (%d): %s %s" %
          (folder, result.returncode, output[-2000:], result.stderr.decode("utf-8", "replace")[-2000:]))
    return output


# ---------------------------------------------------------------------------------------------
# Faults

# Each side's fault states: the bytes sent (a print job with its status requests in it, then what
# ends the job), the answers expected, and the picture that prints only when the printer is ready.
FAULT_SIDES = [
    ("escpos", b"\x1b@\x1c&Hello\n\x10\x04\x01\x10\x04\x02\x10\x04\x03\x10\x04\x04", b"", "receipt-1.txt", {
        None: b"\x12\x12\x12\x12",
        "paper-end": b"\x1a\x32\x12\x7e",
        "cover-open": b"\x1a\x16\x12\x12",
        "offline": b"\x1a\x12\x12\x12",
    }),
    ("tspl", b"SIZE 40 mm,30 mm\r\nCLS\r\nBAR 10,10,100,20\r\n\x1b!?", b"PRINT 1,1\r\n", "label-1.png", {
        None: b"\x00", "head-open": b"\x01", "paper-out": b"\x04", "ribbon-out": b"\x08", "paused": b"\x10",
    }),
]


def part_faults(build, work):
    # Each state answered, and nothing printed in it.
    for language, job, ending, picture, states in FAULT_SIDES:
        other = "tspl" if language == "escpos" else "escpos"
        for state, answers in states.items():
            out = os.path.join(work, "%s-%s" % (language, state))
            args = ["--" + language, "127.0.0.1:0", "--" + other, "off", "--exit-after-jobs", "1", "--timeout", "60"]
            emulator = Emulator(build, out, *(args + (["--state", state] if state else [])))
            with connect(emulator.port(language)) as s:
                s.sendall(job)
                got = receive(s, len(answers))
                check(got == answers, "%s state %s answers %r, not %r" % (language, state, got, answers))
                s.sendall(ending)
            check(emulator.finish() == 0, "tovira-printer --state %s did not exit with 0" % state)
            printed = os.path.exists(os.path.join(out, picture))
            check(printed == (state is None), "state %s: %s was %s" % (state, picture, "printed" if printed else "not printed"))
            if state:
                check("while the printer is %s: not printed" % state in emulator.errors(), emulator.errors())

    # An unknown command is a warning; under --strict also the exit code 1.
    for strict in (False, True):
        out = os.path.join(work, "strict" if strict else "lenient")
        args = ["--escpos", "127.0.0.1:0", "--tspl", "127.0.0.1:0", "--exit-after-jobs", "2", "--timeout", "60"]
        emulator = Emulator(build, out, *(args + (["--strict"] if strict else [])))
        escpos, tspl = emulator.port("escpos"), emulator.port("tspl")
        with connect(escpos) as s:
            s.sendall(b"A\n\x1bz")
        with connect(tspl) as s:
            s.sendall(b"CLS\r\nFROBNICATE 1\r\n")
        code = emulator.finish()
        check(code == (1 if strict else 0), "exit code %d with strict=%s" % (code, strict))
        errors = emulator.errors()
        check("escpos: unknown command at byte 2: 1B 7A" in errors and "tspl: line 2: unknown command: FROBNICATE 1" in errors,
              "warnings missing: " + errors)

    # --close-after: the first connection is closed after that many bytes, the next one is served.
    out = os.path.join(work, "close-after")
    emulator = Emulator(build, out, "--escpos", "127.0.0.1:0", "--tspl", "off", "--close-after", "10",
                        "--exit-after-jobs", "2", "--timeout", "60")
    port = emulator.port("escpos")
    with connect(port) as s:
        s.sendall(b"0123456789ABCDEFGHIJ\n")
        rest = b""
        try:
            while True:
                piece = s.recv(100)
                if not piece:
                    break
                rest += piece
        except (ConnectionResetError, socket.timeout) as error:
            check(not isinstance(error, socket.timeout), "the connection was not closed after 10 bytes")
    with connect(port) as s:
        s.sendall(b"second\n\x10\x04\x01")
        check(receive(s, 1) == b"\x12", "the second connection is not served")
    check(emulator.finish() == 0, "tovira-printer --close-after did not exit with 0")
    with open(os.path.join(out, "receipt-1.txt"), encoding="utf-8") as f:
        text = f.read()
    check(text == "0123456789second\n", "after --close-after 10 the receipt reads %r" % text)

    # --stall: connections are accepted and never read: the sender's window fills, no answer comes.
    out = os.path.join(work, "stall")
    emulator = Emulator(build, out, "--escpos", "127.0.0.1:0", "--tspl", "off", "--stall", "--timeout", "30")
    with connect(emulator.port("escpos")) as s:
        s.sendall(b"\x10\x04\x01")
        s.settimeout(1.5)
        try:
            answer = s.recv(1)
        except socket.timeout:
            answer = None
        check(answer is None, "a stalled printer answered %r" % answer)
        s.settimeout(3)
        sent, start = 0, time.monotonic()
        try:
            while time.monotonic() - start < 60:
                sent += s.send(b"\n" * 65536)
        except socket.timeout:
            pass
        check(time.monotonic() - start < 60, "a stalled printer took every byte sent (%d)" % sent)
    emulator.stop()

    # --rate: a slow printer takes the bytes at its pace.
    out = os.path.join(work, "rate")
    emulator = Emulator(build, out, "--escpos", "127.0.0.1:0", "--tspl", "off", "--rate", "2000",
                        "--exit-after-jobs", "1", "--timeout", "60")
    with connect(emulator.port("escpos"), timeout=30) as s:
        start = time.monotonic()
        s.sendall(b"0123456789" * 600 + b"\x10\x04\x01")
        check(receive(s, 1, timeout=30) == b"\x12", "no answer from the slow printer")
        elapsed = time.monotonic() - start
    check(2.5 <= elapsed < 20, "6003 bytes at 2000 bytes a second took %.2f s" % elapsed)
    check(emulator.finish() == 0, "tovira-printer --rate did not exit with 0")


# ---------------------------------------------------------------------------------------------
# Serial

def part_serial(build, work):
    if shutil.which("socat") is None:
        print("socat is not installed")
        return SKIP
    os.makedirs(work, exist_ok=True)
    pairs = []
    for name in ("escpos", "tspl"):
        a, b = os.path.join(work, name + "-printer"), os.path.join(work, name + "-host")
        for link in (a, b):
            if os.path.lexists(link):
                os.remove(link)
        pairs.append(subprocess.Popen(["socat", "pty,raw,echo=0,link=" + a, "pty,raw,echo=0,link=" + b],
                                      stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL))
    try:
        deadline = time.monotonic() + 10
        while not all(os.path.exists(os.path.join(work, n)) for n in
                      ("escpos-printer", "escpos-host", "tspl-printer", "tspl-host")):
            check(time.monotonic() < deadline, "socat made no pseudo-terminals")
            time.sleep(0.05)
        devices = [os.path.join(work, "escpos-printer"), os.path.join(work, "tspl-printer")]
        if build.wine:
            # Under Wine a serial port is a COM name mapped to the device (../shared/FACTS.md).
            prefix = os.environ.get("WINEPREFIX") or os.path.join(
                os.environ.get("XDG_CACHE_HOME") or os.path.join(os.environ["HOME"], ".cache"), "tovira-wine")
            names = []
            for number, device in zip((41, 42), devices):
                link = os.path.join(prefix, "dosdevices", "com%d" % number)
                os.makedirs(os.path.dirname(link), exist_ok=True)
                if os.path.lexists(link):
                    os.remove(link)
                os.symlink(os.path.realpath(device), link)
                names.append("COM%d" % number)
            devices = names
        out = os.path.join(work, "out")
        emulator = Emulator(build, out, "--escpos-serial", devices[0], "--tspl-serial", devices[1],
                            "--baud", "115200", "--timeout", "60")
        emulator.wait_line("tspl reading")
        escpos = os.open(os.path.join(work, "escpos-host"), os.O_RDWR | os.O_NOCTTY)
        tspl = os.open(os.path.join(work, "tspl-host"), os.O_RDWR | os.O_NOCTTY)

        def ask(fd, data, count):
            os.write(fd, data)
            got, deadline2 = b"", time.monotonic() + 20
            import select
            while len(got) < count and time.monotonic() < deadline2:
                ready, _, _ = select.select([fd], [], [], 0.5)
                if ready:
                    got += os.read(fd, count - len(got))
            return got

        receipt = b"\x1b@\x1c&serial \xc4\xe3\xba\xc3\n" + bytes(range(0x20, 0x7f)) + b"\n\x1dVB\x00\x10\x04\x01"
        got = ask(escpos, receipt, 1)
        check(got == b"\x12", "ESC/POS over the serial link answered %r" % got)
        label = b"SIZE 40 mm,30 mm\r\nCLS\r\nTEXT 10,10,\"3\",0,1,1,\"serial\"\r\nBITMAP 10,50,1,2,0,\x00\xff\r\nPRINT 1\r\n\x1b!?"
        got = ask(tspl, label, 1)
        check(got == b"\x00", "TSPL over the serial link answered %r" % got)
        os.close(escpos)
        os.close(tspl)
        emulator.stop()
        with open(os.path.join(out, "receipt-1.txt"), encoding="utf-8") as f:
            text = f.read()
        expected = "serial 你好\n" + bytes(range(0x20, 0x7f)).decode("ascii") + "\n[CUT]\n"
        check(text == expected, "the serial receipt reads %r" % text)
        check(os.path.exists(os.path.join(out, "label-1.png")), "no label from the serial link")
        check("warning" not in emulator.errors(), emulator.errors())
    finally:
        for pair in pairs:
            pair.terminate()
            pair.wait(10)
    return 0


# ---------------------------------------------------------------------------------------------
# Same paper

def receipt_table(paper_dots, qr_image):
    """Receipts of calls, each ending with its cut, and the data of every code on each."""
    receipts = []
    # Both fonts at every size, also of unequal width and height, with Chinese and ASCII text.
    calls, codes = [], []
    for font in (0, 1):
        for size in range(1, 9):
            text = "Ab中" if size * (12 if font == 0 else 9) * 4 <= paper_dots else "A"
            calls += [("POS_S_TextOut", text, 0, size, size, font, 0), ("POS_FeedLine",)]
        calls += [("POS_S_TextOut", "wide", 0, 3, 1, font, 0), ("POS_S_TextOut", "tall", 200, 1, 4, font, 0),
                  ("POS_FeedLine",)]
    receipts.append((calls, codes))
    # Every style bit and their combinations, at positions across the line, on a plain line after.
    calls = []
    for style in range(32):
        calls += [("POS_S_TextOut", "样式 %d" % style, (style * 7) % 160, 1, 1, style % 2, style),
                  ("POS_S_TextOut", "x", 0, 2, 2, 0, style), ("POS_FeedLine",)]
    calls += [("POS_S_TextOut", "plain again", 0, 1, 1, 0, 0), ("POS_FeedLine",), ("POS_FeedLine",)]
    receipts.append((calls, []))
    # CODE128 in each code set, module widths, heights and HRI places.
    calls, codes = [], []
    # In code set C each byte is the value of a pair of digits.
    for index, (data, shown) in enumerate([(b"{AABC-12", "ABC-12"), (b"{Btovira 128", "tovira 128"),
                                           (b"{C\x0c\x22\x38", "123456"), (b"{BNo.{C\x0c\x22", "No.1234")]):
        module = 2 + index % 2 if paper_dots >= 576 else 2
        calls += [("POS_S_SetBarcode", data, 10 * index, 73, module, 60 + 20 * index, index % 2, index % 4, 0),
                  ("POS_FeedLine",)]
        codes.append(shown.encode())
    receipts.append((calls, codes))
    # QR codes of every module size and level.
    calls, codes = [], []
    largest = 16 if paper_dots >= 576 else 13
    for size in range(1, largest + 1):
        for level in range(4):
            text = "QR %d %s" % (size, "LMQH"[level])
            calls += [("POS_S_BarcodeQR", 0, text, size, level, 0, 0, 0, 0), ("POS_FeedLine",)]
            if size > 1:  # one-dot modules are too small for ZBar; their pixels are compared all the same
                codes.append(text.encode())
    receipts.append((calls, codes))
    return [(calls + [("POS_CutPaper", 1, 16 * index)], codes) for index, (calls, codes) in enumerate(receipts)]


def sample_order_receipt():
    """The sample order's receipt (demo/sampleorder.cpp) as its library calls."""
    calls = []
    for text, width, style in [("茶饮小铺 · 人民路店", 2, 1), ("订单 A1024", 1, 0), ("2024-05-18 12:30", 1, 0),
                               ("草莓果茶 大杯  x1   18.00", 1, 0), ("珍珠奶茶 中杯  x1   15.00", 1, 0),
                               ("合计              33.00", 1, 1)]:
        calls += [("POS_S_TextOut", text, 0, width, width, 0, style), ("POS_FeedLine",)]
    calls += [("POS_S_SetBarcode", "{BA1024", 0, 73, 2, 80, 0, 2, 0), ("POS_FeedLine",),
              ("POS_S_BarcodeQR", 0, "https://example.com/o/A1024", 6, 1, 0, 0, 0, 0), ("POS_FeedLine",),
              ("POS_CutPaper", 1, 40)]
    return calls, [b"A1024", b"https://example.com/o/A1024"]


def part_same_paper(build, work):
    groups = [("80mm-native", 576, False), ("58mm-native", 384, False), ("80mm-image", 576, True)]
    for name, dots, qr_image in groups:
        receipts = receipt_table(dots, qr_image)
        if name == "80mm-native":
            receipts.append(sample_order_receipt())
        calls = [call for receipt, _ in receipts for call in receipt]
        folder = os.path.join(work, name)
        shutil.rmtree(folder, ignore_errors=True)
        mm = "80" if dots == 576 else "58"
        run_host(build, os.path.join(folder, "simulator"), build.library_folder("simulated"), ["POSDLL.dll"],
                 [("POS_Open", "sim", 0, 0, 0, 0, 21)] + calls + [("POS_Close",)],
                 env={"TOVIRA_RECEIPT_PAPER_MM": mm})
        out = os.path.join(folder, "emulator")
        emulator = Emulator(build, out, "--escpos", "127.0.0.1:0", "--tspl", "off", "--paper", mm, "--strict",
                            "--exit-after-jobs", "1", "--timeout", "240")
        port = emulator.port("escpos")
        ini = "[ESCPOS]\nQRCode=%s\n" % ("image" if qr_image else "native")
        results = run_host(build, os.path.join(folder, "driver"), build.library_folder("open"), ["POSDLL.dll"],
                           [("POS_Open", "127.0.0.1:%d" % port, 0, 0, 0, 0, 21)] + calls + [("POS_Close",)],
                           extra_files=[("printer.ini", ini)])
        failed = [line for line in results.splitlines() if line not in ("POS_Open = 1",) and not line.endswith(" = 1001")]
        check(not failed, "%s: the open driver failed %d calls, the first: %s" % (name, len(failed), failed[:1]))
        code = emulator.finish(240)
        check(code == 0, "%s: the emulator found bytes it cannot account for: %s" % (name, emulator.errors()))
        for number, (_, codes) in enumerate(receipts, start=1):
            # A receipt longer than one picture goes on in receipt-<n>-2.png, ...
            pictures = sorted(f for f in os.listdir(os.path.join(folder, "simulator"))
                              if re.fullmatch(r"receipt-%d(-\d+)?\.png" % number, f))
            check(pictures, "%s: the simulator drew no receipt-%d.png" % (name, number))
            decoded = b""
            for picture in pictures:
                actual = os.path.join(out, picture)
                check(os.path.exists(actual), "%s: the emulator drew no %s" % (name, picture))
                compare_pictures(os.path.join(folder, "simulator", picture), actual)
                decoded += scan(actual)
            actual = os.path.join(out, pictures[0])
            for data in codes:
                check(data in decoded, "%s: ZBar does not read %r on %s (it read %r)" % (name, data, actual, decoded[:300]))
        print("%s: %d receipts alike" % (name, len(receipts)))
    return 0


# ---------------------------------------------------------------------------------------------
# Same labels

def label_table():
    """Labels of windowsfont lines (the calls the facade makes), each label's calls."""
    labels = []
    face = "宋体"
    # The demo's cup label (demo/sampleorder.cpp's lines, as the facade places them).
    labels.append([(10, 0, 24, 0, 0, 0, face, "A1024  1/2"), (10, 28, 32, 0, 2, 0, face, "草莓果茶大杯"),
                   (10, 64, 24, 0, 0, 0, face, "少冰 半糖 加珍珠"), (10, 92, 24, 0, 0, 0, face, "2024-05-18 12:30")])
    # Heights 12 to 96, Chinese and ASCII, every style and underline.
    lines, y = [], 0
    for index, height in enumerate((12, 16, 20, 24, 32, 40, 48)):
        # Font style bit 0 italic, bit 1 bold; underline on every other line.
        lines.append((4, y, height, 0, index % 4, index % 2, face, "Tea 茶 %d" % height))
        y += height + 2
    labels.append(lines)
    labels.append([(0, 0, 64, 0, 1, 0, face, "斜体"), (0, 70, 96, 0, 2, 1, face, "粗")])
    # Lines touching each edge and running past them.
    labels.append([(0, 0, 24, 0, 0, 0, face, "左上"), (270, 0, 24, 0, 0, 0, face, "右上 right edge"),
                   (-6, 120, 24, 0, 0, 0, face, "past left"), (0, 216, 24, 0, 0, 0, face, "底边 bottom"),
                   (200, 225, 24, 0, 2, 1, face, "below")])
    return labels


# One line in each rotation: the simulated printer draws every text upright (the facade always
# asks for rotation 0), so these are held to the upright picture turned, not laid on it.
ROTATED_LINE = (160, 120, 32, 0, 2, 1, "宋体", "旋转 Rot")


def ink_box(path):
    width, height, pixels = read_png(path)
    inked = [(i % width, i // width) for i, v in enumerate(pixels) if v < 128]
    if not inked:
        return 0, (0, 0)
    xs, ys = [p[0] for p in inked], [p[1] for p in inked]
    return len(inked), (max(xs) - min(xs) + 1, max(ys) - min(ys) + 1)


def part_same_labels(build, work):
    labels = label_table()
    # As tovira.dll sets up the TSC printer: the label read upright as it leaves the printer.
    calls = [("setup", "40", "30", "4", "8", "0", "2", "0"), ("sendcommand", "DIRECTION 1")]
    for lines in labels:
        calls.append(("clearbuffer",))
        calls += [("windowsfont",) + line[:6] + line[6:] for line in lines]
        calls.append(("printlabel", "1", "1"))
    for rotation in (0, 90, 180, 270):
        calls += [("clearbuffer",), ("windowsfont",) + ROTATED_LINE[:3] + (rotation,) + ROTATED_LINE[4:],
                  ("printlabel", "1", "1")]
    folder = os.path.join(work, "labels")
    shutil.rmtree(folder, ignore_errors=True)
    font = "/usr/share/fonts/truetype/wqy/wqy-zenhei.ttc"
    run_host(build, os.path.join(folder, "simulator"), build.library_folder("simulated"), ["tsclib.dll"],
             [("openport", "sim")] + calls + [("closeport",)], env={"TOVIRA_LABEL_FONT": font})
    out = os.path.join(folder, "emulator")
    emulator = Emulator(build, out, "--escpos", "off", "--tspl", "127.0.0.1:0", "--strict",
                        "--exit-after-jobs", "1", "--timeout", "240")
    port = emulator.port("tspl")
    run_host(build, os.path.join(folder, "driver"), build.library_folder("open"), ["tsclib.dll"],
             [("openport", "127.0.0.1:%d" % port)] + calls + [("closeport",)])
    code = emulator.finish(240)
    check(code == 0, "the emulator found bytes it cannot account for: %s" % emulator.errors())
    for number in range(1, len(labels) + 1):
        expected = os.path.join(folder, "simulator", "label-%d.png" % number)
        actual = os.path.join(out, "label-%d.png" % number)
        check(os.path.exists(actual), "the emulator drew no label-%d.png" % number)
        # The simulator's text is gray at its edges; the printer's dots are ink or paper, the ink
        # being every dot at least half inked.
        compare_pictures(expected, actual, threshold=128)
    upright_ink, (upright_w, upright_h) = ink_box(os.path.join(out, "label-%d.png" % (len(labels) + 1)))
    check(upright_ink > 0, "the rotated line's label is blank")
    for index, rotation in enumerate((0, 90, 180, 270)):
        ink, box = ink_box(os.path.join(out, "label-%d.png" % (len(labels) + 1 + index)))
        expected = (upright_w, upright_h) if rotation in (0, 180) else (upright_h, upright_w)
        check(ink == upright_ink and box == expected, "rotation %d: %d dots in a %s box, not %d in %s" %
              (rotation, ink, box, upright_ink, expected))
    print("%d labels alike, one line in each rotation" % len(labels))

    # The label printer's own codes, sent as TSPL: ZBar reads each, in every rotation.
    out = os.path.join(work, "codes")
    emulator = Emulator(build, out, "--escpos", "off", "--tspl", "127.0.0.1:0", "--strict",
                        "--exit-after-jobs", "1", "--timeout", "120")
    stream = b"SIZE 60 mm,60 mm\r\nDIRECTION 1\r\n"
    for rotation, (x, y) in zip((0, 90, 180, 270), ((40, 40), (440, 40), (440, 440), (40, 440))):
        stream += (b"CLS\r\nBARCODE %d,%d,\"128\",60,2,%d,2,2,\"TSPL-%d\"\r\n" % (x, y, rotation, rotation) +
                   b"QRCODE %d,%d,Q,5,A,%d,\"label qr %d\"\r\nPRINT 1\r\n" % (240, 240, rotation, rotation))
    with connect(emulator.port("tspl")) as s:
        s.sendall(stream)
    check(emulator.finish(120) == 0, "the emulator warned: " + emulator.errors())
    for index, rotation in enumerate((0, 90, 180, 270), start=1):
        decoded = scan(os.path.join(out, "label-%d.png" % index))
        for data in (b"TSPL-%d" % rotation, b"label qr %d" % rotation):
            check(data in decoded, "ZBar does not read %r on label-%d.png (it read %r)" % (data, index, decoded))
    print("TSPL barcodes and QR codes read in every rotation")
    return 0


# ---------------------------------------------------------------------------------------------
# The demo: the sample order through tovira.dll and the open drivers to the emulator

def part_demo(build, work):
    root = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
    run = os.path.join(work, "run")
    result = subprocess.run(["bash", os.path.join(root, "scripts", "demo-run.sh"), os.path.join(build.build, "bin"), run]
                            + build.wine, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                            timeout=270)
    check(result.returncode == 0, "the demo run failed: " + result.stdout.decode("utf-8", "replace")[-3000:])
    open_run = os.path.join(run, "open-drivers")
    with open(os.path.join(open_run, "print-order.txt")) as f:
        order = f.read().split()
    check(order == ["receipt-1.png", "label-1.png", "label-2.png"], "the emulator printed %s" % order)
    check(os.path.getsize(os.path.join(open_run, "stderr-tovira-printer.txt")) == 0,
          "the emulator warned: " + open(os.path.join(open_run, "stderr-tovira-printer.txt"), "rb").read().decode("utf-8", "replace"))
    # printdemo printed the simulator's label-1.png first; sampleorder's labels are its 2 and 3.
    compare_pictures(os.path.join(run, "receipt-1.png"), os.path.join(open_run, "receipt-1.png"))
    for simulated, emulated in (("label-2.png", "label-1.png"), ("label-3.png", "label-2.png")):
        compare_pictures(os.path.join(run, simulated), os.path.join(open_run, emulated), threshold=128)
    decoded = scan(os.path.join(open_run, "receipt-1.png"))
    check(b"https://example.com/o/20250601-0042" in decoded and b"20250601-0042" in decoded.replace(
        b"https://example.com/o/20250601-0042", b""), "ZBar reads %r on the emulator's receipt" % decoded)
    print("the sample order through the open drivers: receipt and labels alike")
    return 0


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("part", choices=["Faults", "Serial", "SamePaper", "SameLabels", "Demo"])
    parser.add_argument("--build", required=True)
    parser.add_argument("--work", required=True)
    parser.add_argument("--wine-run", default="")
    args = parser.parse_args()
    build = Build(args.build, args.wine_run)
    shutil.rmtree(args.work, ignore_errors=True)
    os.makedirs(args.work)
    parts = {"Faults": part_faults, "Serial": part_serial, "SamePaper": part_same_paper,
             "SameLabels": part_same_labels, "Demo": part_demo}
    try:
        code = parts[args.part](build, args.work) or 0
    except Failure as failure:
        print("FAIL: %s" % failure)
        return 1
    if code == 0 and os.environ.get("TOVIRA_KEEP_SCENARIOS") != "1":
        shutil.rmtree(args.work, ignore_errors=True)
        print("%s: passed" % args.part)
    return code


if __name__ == "__main__":
    sys.exit(main())
