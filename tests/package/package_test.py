"""The package test: makes the release zip of this build with CPack, unpacks it into a fresh
folder and uses it as a host developer would.

  1. The zip holds exactly the files of the package layout; bin/tovira.dll is under 400 KB, has the
     fourteen exports and the version resource, and names its debug information in debug/.
  2. A C host is built with MinGW against include/ and lib/libtovira.dll.a only, put beside the
     contents of bin/ and simulator/ and run under Wine through the whole calling order; its
     results, the journal, the log file, the receipt and the label picture are checked.
  3. The same host is built freestanding and linked by lld-link against the MSVC lib/tovira.lib,
     with no C runtime, and run the same way; the .lib's symbols are checked with llvm-nm.
Exits non-zero with the problems found.
"""
import argparse
import os
import pathlib
import shutil
import subprocess
import sys
import zipfile

HERE = pathlib.Path(__file__).resolve().parent
sys.path.insert(0, str(HERE.parent / "full_order"))
import full_order  # noqa: E402

EXPORTS = ["LoadAddress", "InItConfig", "PrintData", "Print2dData", "Unloaddll", "Initconfigini", "Add",
           "PrintDataLine", "PrintBarCode", "PrintQRCode", "FreeLine", "TSCWinPrintln", "TSCWinPrintPage",
           "TSCInit"]
SHIPPED_BINARIES = {"bin": ["tovira.dll", "printdemo.exe", "tovira-check.exe", "Log.dll"],
                    "simulator": ["POSDLL.dll", "tsclib.dll", "bpladll.dll", "tovira-printer.exe"],
                    "drivers": ["POSDLL.dll", "tsclib.dll", "bpladll.dll"]}
# The open drivers share their names with the simulated libraries: their debug information has a
# folder of its own.
DEBUG_FOLDERS = {"drivers": "drivers/"}
# The open receipt driver: every receipt entry tovira.dll binds, and its version resource.
RECEIPT_ENTRY_COUNT = 44
DRIVER_DESCRIPTION = "tovira open ESC/POS receipt driver"
MAX_DLL_BYTES = 400 * 1024


def run(command, **kwargs):
    """Runs a command; returns its completed process, standard output as bytes."""
    return subprocess.run([str(c) for c in command], stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                          **kwargs)


def must(command, **kwargs):
    result = run(command, **kwargs)
    if result.returncode != 0:
        sys.exit(f"failed ({result.returncode}): {' '.join(map(str, command))}\n"
                 + result.stdout.decode(errors="replace"))
    return result.stdout.decode(errors="replace")


def expected_files(version, source):
    files = {"include/tovira.h", "include/tovira_version.h", "lib/libtovira.dll.a", "lib/tovira.lib",
             "lib/tovira.def", "simulator/README.md"}
    for folder, names in SHIPPED_BINARIES.items():
        files |= {f"{folder}/{n}" for n in names} | {f"debug/{DEBUG_FOLDERS.get(folder, '')}{n}.debug" for n in names}
    for tree in ("bindings", "docs"):
        files |= {f"{tree}/{p.relative_to(source / tree).as_posix()}"
                  for p in (source / tree).rglob("*") if p.is_file()}
    return files


def check_layout(root, args, problems):
    present = {p.relative_to(root).as_posix() for p in root.rglob("*") if p.is_file()}
    expected = expected_files(args.version, args.source)
    if present != expected:
        problems.append(f"package layout: missing {sorted(expected - present)}, unexpected "
                        f"{sorted(present - expected)}")
    dll = root / "bin" / "tovira.dll"
    if dll.stat().st_size >= MAX_DLL_BYTES:
        problems.append(f"bin/tovira.dll is {dll.stat().st_size} bytes, not under {MAX_DLL_BYTES}")
    pe = run(["sh", args.source / "tests" / "check_pe.sh", args.objdump, dll, args.version])
    if pe.returncode != 0:
        problems.append("bin/tovira.dll: " + pe.stdout.decode(errors="replace"))
    for folder, names in SHIPPED_BINARIES.items():
        for name in names:
            link = must([args.objdump, "-s", "-j", ".gnu_debuglink", root / folder / name])
            if f"{name}.debug"[:8] not in link.replace("\n", ""):
                problems.append(f"{folder}/{name} does not name {name}.debug in .gnu_debuglink")
            sections = must([args.objdump, "-h", root / folder / name])
            if ".debug_info" in sections:
                problems.append(f"{folder}/{name} still holds debug information")
            debug = f"debug/{DEBUG_FOLDERS.get(folder, '')}{name}.debug"
            if ".debug_info" not in must([args.objdump, "-h", root / debug]):
                problems.append(f"{debug} holds no .debug_info")
    driver = root / "drivers" / "POSDLL.dll"
    exports = [line for line in must([args.objdump, "-p", driver]).splitlines() if line.strip().startswith("[")
               and "POS_" in line]
    if len(exports) != RECEIPT_ENTRY_COUNT:
        problems.append(f"drivers/POSDLL.dll exports {len(exports)} receipt entries, not {RECEIPT_ENTRY_COUNT}")
    if DRIVER_DESCRIPTION.encode("utf-16-le") not in driver.read_bytes():
        problems.append(f"drivers/POSDLL.dll's version resource does not say \"{DRIVER_DESCRIPTION}\"")


def check_msvc_library(root, args, problems):
    symbols = set(must([args.llvm_nm, root / "lib" / "tovira.lib"]).split())
    for name in EXPORTS:
        for symbol in (f"_{name}", f"__imp__{name}"):
            if symbol not in symbols:
                problems.append(f"lib/tovira.lib lacks {symbol}")


def run_folder(root, work, name, host):
    """A fresh folder with the host beside the contents of bin/ and simulator/."""
    folder = work / name
    folder.mkdir()
    for sub in ("bin", "simulator"):
        for item in (root / sub).iterdir():
            if item.suffix in (".dll", ".exe"):
                shutil.copy2(item, folder)
    shutil.copy2(host, folder / "host.exe")
    return folder


def run_host(folder, args):
    env = dict(os.environ, **full_order.prepare(folder))
    return run([args.wine_run, "host.exe"], cwd=folder, env=env)


def main():
    parser = argparse.ArgumentParser()
    for option in ("build", "source", "work", "version", "cpack", "gcc", "objdump", "dlltool", "lld_link",
                   "llvm_nm", "wine_run"):
        parser.add_argument("--" + option.replace("_", "-"), required=True)
    args = parser.parse_args()
    args.source, args.work = pathlib.Path(args.source), pathlib.Path(args.work)
    shutil.rmtree(args.work, ignore_errors=True)
    args.work.mkdir(parents=True)
    problems = []

    must([args.cpack, "--config", pathlib.Path(args.build) / "CPackConfig.cmake", "-B", args.work / "cpack"])
    archive = args.work / "cpack" / f"tovira-{args.version}-win32.zip"
    with zipfile.ZipFile(archive) as z:
        z.extractall(args.work / "unpacked")
    root = args.work / "unpacked" / f"tovira-{args.version}-win32"
    check_layout(root, args, problems)
    check_msvc_library(root, args, problems)

    host = args.work / "full_order_host.exe"
    charset = ["-finput-charset=UTF-8", "-fexec-charset=CP936"]
    must([args.gcc, "-Wall", "-Werror", *charset, "-I", root / "include", HERE / "full_order_host.c",
          "-L", root / "lib", "-ltovira", "-lversion", "-o", host])
    folder = run_folder(root, args.work, "mingw", host)
    result = run_host(folder, args)
    output = result.stdout.decode("gbk", errors="replace").splitlines()
    if result.returncode != 0:
        problems.append(f"MinGW host: exit code {result.returncode}")
    want = [f"header = {args.version}", f"version tovira.dll = {args.version} {args.version}",
            f"version printdemo.exe = {args.version} {args.version}"]
    if output[:3] != want:
        problems.append(f"MinGW host: versions {output[:3]}, expected {want}")
    problems += [f"MinGW host: {p}" for p in full_order.check_run(folder, result.stdout, ("header = ", "version "))]

    # No C runtime: the entry point is the host's own and kernel32.lib names ExitProcess only.
    freestanding = args.work / "full_order_host.obj"
    must([args.gcc, "-Wall", "-Werror", *charset, "-O2", "-ffreestanding", "-fno-asynchronous-unwind-tables",
          "-fno-stack-protector", "-DTOVIRA_HOST_FREESTANDING", "-I", root / "include", "-c",
          HERE / "full_order_host.c", "-o", freestanding])
    kernel32 = args.work / "kernel32.lib"
    must([args.dlltool, "-m", "i386", "-k", "-d", HERE / "kernel32.def", "-l", kernel32])
    msvc_host = args.work / "msvc_host.exe"
    must([args.lld_link, "/nologo", "/entry:HostEntry", "/subsystem:console", "/nodefaultlib", "/safeseh:no",
          f"/out:{msvc_host}", freestanding, root / "lib" / "tovira.lib", kernel32])
    folder = run_folder(root, args.work, "lld-link", msvc_host)
    result = run_host(folder, args)
    if result.returncode != 0:
        problems.append(f"lld-link host: call {result.returncode} of the calling order gave an unexpected result")
    # It prints nothing of its own; what it did shows in the files of its folder.
    problems += [f"lld-link host: {p}" for p in full_order.check_run(folder, None)]

    for p in problems:
        print(p)
    print(f"package {archive.name}: {'ok' if not problems else f'{len(problems)} problems'}")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
