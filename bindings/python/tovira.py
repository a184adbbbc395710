"""tovira.py: the fourteen exports of tovira.dll for Python hosts, through ctypes.

Copy this file beside the host's code. The Python interpreter must be 32-bit, like tovira.dll.

What the declarations take care of:
  - every export is cdecl: the library is loaded with ctypes.CDLL (ctypes.WinDLL would be stdcall);
  - a bool result is one byte: restype c_bool;
  - texts are GBK (code page 936) bytes ending in a zero byte: a str is encoded with "gbk", bytes
    are passed as they are (ctypes adds the terminator), None is passed as a null pointer,
    which each export handles as the manual says (PrintDataLine returns False, for one).

A str holding a character that GBK cannot hold (an emoji, a Korean syllable) raises
UnicodeEncodeError, which names the character and its position: the export is not called, so
nothing is printed or logged. No character is replaced by "?".

Example:
    import tovira
    t = tovira.Tovira(r"C:\\POS\\tovira.dll")   # Python 3.8+ on Windows: give the full path
    if not t.LoadAddress():
        raise SystemExit("printer libraries missing, see the log")
    t.Initconfigini("Receipt Printer|1|80|ALL|LPT1|4|USB-0|192.168.1.50|Label Printer|"
                    "10|40|30|3|1|0|LPT1|USB-0|192.168.1.60:9100|4|")
    if t.InItConfig():
        t.PrintDataLine("欢迎光临", 0, 0, 1, 1)
    t.TSCInit()
    t.TSCWinPrintln(10, 0, 28, 0, 2, 0, 0, "宋体", "草莓果茶大杯", 0.0)
    t.TSCWinPrintPage()
    t.Unloaddll()
"""
import ctypes
from ctypes import c_bool, c_char_p, c_double, c_int

ENCODING = "gbk"

_INT7 = [c_int] * 7
# name: (result type, argument types); None: no result.
_EXPORTS = {
    "LoadAddress": (c_bool, []),
    "InItConfig": (c_bool, []),
    "PrintData": (None, []),
    "Print2dData": (None, []),
    "Unloaddll": (c_bool, []),
    "Initconfigini": (None, [c_char_p]),
    "Add": (c_int, [c_int, c_int]),
    "PrintDataLine": (c_bool, [c_char_p, c_int, c_int, c_int, c_int]),
    "PrintBarCode": (c_bool, [c_char_p] + [c_int] * 6),
    "PrintQRCode": (c_bool, [c_char_p, c_int, c_int, c_int]),
    "FreeLine": (c_int, []),
    "TSCWinPrintln": (c_int, _INT7 + [c_char_p, c_char_p, c_double]),
    "TSCWinPrintPage": (c_int, []),
    "TSCInit": (c_int, []),
}


def gbk(text):
    """The GBK bytes of a str; bytes and None are returned unchanged. Raises UnicodeEncodeError
    for a character that GBK cannot hold."""
    return text if text is None or isinstance(text, bytes) else text.encode(ENCODING)


class Tovira:
    """tovira.dll, loaded from path; its methods are the exports, under their own names."""

    def __init__(self, path="tovira.dll"):
        self.dll = ctypes.CDLL(path)
        for name, (result, arguments) in _EXPORTS.items():
            function = getattr(self.dll, name)
            function.restype = result
            function.argtypes = arguments

    def LoadAddress(self):
        return self.dll.LoadAddress()

    def InItConfig(self):
        return self.dll.InItConfig()

    def PrintData(self):
        self.dll.PrintData()

    def Print2dData(self):
        self.dll.Print2dData()

    def Unloaddll(self):
        return self.dll.Unloaddll()

    def Initconfigini(self, config):
        self.dll.Initconfigini(gbk(config))

    def Add(self, first, second):
        return self.dll.Add(first, second)

    def PrintDataLine(self, text, fontType, fontStyle, widthTimes, heightTimes):
        return self.dll.PrintDataLine(gbk(text), fontType, fontStyle, widthTimes, heightTimes)

    def PrintBarCode(self, text, barcodeType, originX, hriFontType, moduleWidth, barcodeHeight, hriPosition):
        return self.dll.PrintBarCode(gbk(text), barcodeType, originX, hriFontType, moduleWidth, barcodeHeight,
                                     hriPosition)

    def PrintQRCode(self, text, qrParam1, qrParam2, qrParam3):
        return self.dll.PrintQRCode(gbk(text), qrParam1, qrParam2, qrParam3)

    def FreeLine(self):
        return self.dll.FreeLine()

    def TSCWinPrintln(self, x, y, fontHeight, reserved, fontStyle, lineGap, underline, faceName, text, scale):
        return self.dll.TSCWinPrintln(x, y, fontHeight, reserved, fontStyle, lineGap, underline, gbk(faceName),
                                      gbk(text), scale)

    def TSCWinPrintPage(self):
        return self.dll.TSCWinPrintPage()

    def TSCInit(self):
        return self.dll.TSCInit()
