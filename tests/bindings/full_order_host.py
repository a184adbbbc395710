"""The whole calling order through bindings/python/tovira.py (see tests/package/full_order_host.c),
one "name = result" line per call. Texts go as str (encoded to GBK), the configuration as bytes.
Two steps of its own, on lines beginning with "host: ": a text GBK cannot hold is refused before
the library sees it, and None goes to the library as NULL."""
import sys

import tovira

CONFIG = (b"Receipt Printer|1|80|ALL|LPT1|4|USB-0|192.168.1.50|Label Printer|10|40|30|3|1|0|"
          b"LPT1|USB-0|192.168.1.60:9100|4|")


def report(name, result=None):
    line = name if result is None else f"{name} = {int(result)}"
    sys.stdout.write(line + "\n")
    sys.stdout.flush()


t = tovira.Tovira()
report("LoadAddress", t.LoadAddress())
t.Initconfigini(CONFIG)
report("Initconfigini")
report("InItConfig", t.InItConfig())
try:
    t.PrintDataLine("A\U0001F600", 0, 0, 1, 1)
    report("host: not refused")
except UnicodeEncodeError as error:
    report(f"host: refused: {error}")
report("host: PrintDataLine(None)", t.PrintDataLine(None, 0, 0, 1, 1))
report("PrintDataLine", t.PrintDataLine("欢迎光临", 0, 0, 1, 1))
report("PrintDataLine", t.PrintDataLine("Total 12.50", 0, 8, 1, 1))
report("PrintBarCode", t.PrintBarCode("0123456789", 73, 20, 0, 2, 60, 2))
report("PrintBarCode", t.PrintBarCode("".join(str((i + 1) % 10) for i in range(98)), 73, 20, 0, 2, 60, 2))
report("PrintQRCode", t.PrintQRCode("https://example.com/r/1", 49, 6, 1))
report("PrintQRCode", t.PrintQRCode("https://example.com/r/2", 49, 6, 1))
report("FreeLine", t.FreeLine())
t.PrintData()
report("PrintData")
report("TSCInit", t.TSCInit())
report("TSCWinPrintln", t.TSCWinPrintln(10, 0, 28, 0, 2, 0, 0, "宋体", "草莓果茶大杯", 0.0))
report("TSCWinPrintln", t.TSCWinPrintln(10, 0, 24, 0, 2, 2, 0, "宋体",
                                        "-加糖加奶油加珍珠加果粒加奶加冰加菜加香蕉加苹果", 0.0666665))
report("TSCWinPrintPage", t.TSCWinPrintPage())
report("Unloaddll", t.Unloaddll())
