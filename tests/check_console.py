"""tovira-check on a Windows console whose code page holds no Chinese: both languages show.

Wine gives a program started on a terminal a console of its own, and under LC_ALL=en_US.UTF-8 that
console's code page is an English one (437, ANSI 1252), as on an English Windows. The program runs
on a pseudo-terminal here, so its standard output is that console; what it shows arrives on the
terminal as UTF-8. The Chinese report, the English one with the log texts it quotes, and the usage
of either language must arrive whole: no character may come out as "?".

  tests/check_console.py BUILD_DIR WORK_DIR WINE_RUN
"""
import os
import pathlib
import pty
import re
import shutil
import sys

LIBRARIES = ["tovira.dll", "Log.dll", "POSDLL.dll", "tsclib.dll", "bpladll.dll", "tovira-check.exe"]


def on_terminal(command, cwd, env):
    """Runs command with a pseudo-terminal as its standard streams; its exit code and what it showed,
    without the terminal's control sequences and carriage returns."""
    pid, fd = pty.fork()
    if pid == 0:
        try:
            os.chdir(cwd)
            os.execvpe(command[0], command, env)
        finally:
            os._exit(127)
    shown = b""
    while True:
        try:
            chunk = os.read(fd, 65536)
        except OSError:  # the terminal closes when the program has ended
            break
        if not chunk:
            break
        shown += chunk
    os.close(fd)
    _, status = os.waitpid(pid, 0)
    text = re.sub(rb"\x1b\[[0-9;?]*[A-Za-z]|\x1b\][^\x07]*\x07", b"", shown).replace(b"\r", b"")
    return os.waitstatus_to_exitcode(status), text.decode("utf-8", errors="replace")


def main():
    build, work = pathlib.Path(sys.argv[1]), pathlib.Path(sys.argv[2])
    wine_run = str(pathlib.Path(sys.argv[3]).resolve())
    shutil.rmtree(work, ignore_errors=True)
    work.mkdir(parents=True)
    for name in LIBRARIES:
        shutil.copy2(build / "bin" / name, work)
    env = dict(os.environ, LC_ALL="en_US.UTF-8")

    cases = [
        (["--lang", "zh"], ["tovira-check 安装检查：", "[正常] bpladll.dll：可以加载，71 个入口全部存在",
                            "[正常] LoadAddress 会成功（日志显示 \"pos加载成功\"）", "结果：一切正常。"]),
        (["--lang", "en"], ["tovira-check installation check:", "[ok]      bpladll.dll: loadable, all 71 entries present",
                            "LoadAddress will succeed (the log shows \"pos加载成功\" (pos loaded))",
                            "Result: everything is in order."]),
        (["--help"], ["用法 / usage: tovira-check [--dir 文件夹]", "退出码：0 没有问题，1 有问题，2 用法错误"]),
        (["--lang", "en", "--help"], ["usage: tovira-check [--dir FOLDER]",
                                      "exit codes: 0 nothing wrong, 1 something wrong, 2 usage error"]),
    ]
    problems = []
    for args, expected in cases:
        code, shown = on_terminal([wine_run, "tovira-check.exe", *args], work, env)
        label = " ".join(args)
        found = [
            *([f"exit code {code}"] if code != 0 else []),
            *[f"no {text!r}" for text in expected if text not in shown],
            *(["a character shows as \"?\""] if "?" in shown.replace("/?", "") else []),
        ]
        if found:
            problems.append(f"{label}: {'; '.join(found)}, in what it showed:\n{shown}")
    for p in problems:
        print(p)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
