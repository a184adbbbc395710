"""A binding test: a host written in C#, Free Pascal or Python calls the native build of
tovira.dll through the binding file a host developer copies (bindings/), in a fresh folder beside
Log.dll and the simulated printers, through the whole calling order and a few steps of its own;
full_order.check_run() then checks its output, the journal, the log file, the receipt and the label
picture, and HOST_LINES the lines of the host's own steps.

The host's executable lies in that folder, as in a shop, since the library and the simulated printers find
printer.ini, the log and the pictures beside it: the Free Pascal program is built there, and a copy
of the Mono runtime or of the Python interpreter is put there to run the C# or Python host.
Exits non-zero with the problems found.
"""
import argparse
import os
import pathlib
import re
import shutil
import subprocess
import sys

HERE = pathlib.Path(__file__).resolve().parent
sys.path.insert(0, str(HERE.parent / "full_order"))
import full_order  # noqa: E402

LIBRARIES = ["tovira.dll", "Log.dll", "POSDLL.dll", "tsclib.dll", "bpladll.dll"]

# The hosts' own steps, right after InItConfig, on lines beginning with HOST_PREFIX: patterns of those
# lines in order. "A" followed by U+1F600, which GBK cannot hold, is refused with the binding's error
# naming the character (the journal and the log, compared whole, show that nothing reached the
# library); Python's None reaches the library as NULL, which PrintDataLine refuses.
HOST_PREFIX = "host: "
HOST_LINES = {
    "csharp": [r"host: refused: character U\+1F600 at index 1 has no GBK code \(code page 936\).*\btext\b.*"],
    "pascal": [r"host: refused: Gbk: character U\+1F600 at position 2 has no GBK code \(code page 936\)"],
    "python": [r"host: refused: 'gbk' codec can't encode character '\\U0001f600' in position 1: .*",
               r"host: PrintDataLine\(None\) = 0"],
}


def must(command, **kwargs):
    result = subprocess.run([str(c) for c in command], stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                            **kwargs)
    if result.returncode != 0:
        sys.exit(f"failed ({result.returncode}): {' '.join(map(str, command))}\n"
                 + result.stdout.decode(errors="replace"))
    return result.stdout.decode(errors="replace")


def real_executable(program, query):
    """The file of an interpreter itself (not a launcher script in front of it)."""
    return pathlib.Path(must([program, *query]).strip().splitlines()[-1]).resolve()


def build_csharp(args, folder):
    must([args.tool, "-nologo", "-warnaserror", f"-out:{folder / 'FullOrder.exe'}",
          args.source / "bindings" / "csharp" / "Tovira.cs", HERE / "FullOrder.cs"])
    mono = pathlib.Path(shutil.which(args.runtime)).resolve()
    shutil.copy2(mono, folder / "mono")
    return ["./mono", "FullOrder.exe"]


def build_pascal(args, folder):
    # Free Pascal links "external 'tovira.dll'" as libtovira.dll.so.
    (folder / "libtovira.dll.so").symlink_to("tovira.dll")
    units = args.work / "units"
    units.mkdir()
    must([args.tool, "-Mdelphi", "-vw", "-Sew", f"-Fu{args.source / 'bindings' / 'delphi'}", f"-FU{units}",
          f"-Fl{folder}", f"-o{folder / 'full_order'}", HERE / "full_order.pas"])
    return ["./full_order"]


def build_python(args, folder):
    python = real_executable(args.tool, ["-c", "import sys; print(sys.executable)"])
    shutil.copy2(python, folder / "python3")
    shutil.copy2(args.source / "bindings" / "python" / "tovira.py", folder)
    shutil.copy2(HERE / "full_order_host.py", folder)
    return ["./python3", "full_order_host.py"]


def check_host_lines(patterns, output):
    """The problems of the host's own lines in output against their patterns."""
    lines = [line for line in full_order.gbk_lines(output) if line.startswith(HOST_PREFIX)]
    if len(lines) == len(patterns) and all(re.fullmatch(p, line) for p, line in zip(patterns, lines)):
        return []
    return [f"host's own lines: {lines}, expected lines matching {patterns}"]


BUILDERS = {"csharp": build_csharp, "pascal": build_pascal, "python": build_python}


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--language", required=True, choices=BUILDERS)
    parser.add_argument("--tool", required=True, help="mcs, fpc or python3")
    parser.add_argument("--runtime", default="mono", help="the Mono runtime, for C#")
    parser.add_argument("--libraries", required=True, help="folder of the native tovira.dll and simulated printers")
    parser.add_argument("--source", required=True)
    parser.add_argument("--work", required=True)
    args = parser.parse_args()
    args.source, args.work = pathlib.Path(args.source), pathlib.Path(args.work)
    shutil.rmtree(args.work, ignore_errors=True)
    folder = args.work / "host"
    folder.mkdir(parents=True)
    for name in LIBRARIES:
        shutil.copy2(pathlib.Path(args.libraries) / name, folder)

    command = BUILDERS[args.language](args, folder)
    env = dict(os.environ, **full_order.prepare(folder), LD_LIBRARY_PATH=str(folder))
    result = subprocess.run(command, cwd=folder, env=env, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    problems = full_order.check_run(folder, result.stdout, (HOST_PREFIX,))
    problems += check_host_lines(HOST_LINES[args.language], result.stdout)
    if result.returncode != 0:
        problems.insert(0, f"exit code {result.returncode}: {result.stderr.decode(errors='replace')}")
    for p in problems:
        print(p)
    print(f"{args.language} binding: {'ok' if not problems else f'{len(problems)} problems'}")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
