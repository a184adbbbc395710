// Tovira.cs: the fourteen exports of tovira.dll for C# hosts (.NET Framework, .NET 5 and later, Mono).
// Copy this file into the host's project; the process must be 32-bit (x86), like tovira.dll.
//
// What the declarations take care of:
//   - every export is cdecl (CallingConvention.Cdecl; the .NET default for DllImport is stdcall);
//   - a bool result is one byte: [return: MarshalAs(UnmanagedType.I1)] (the default marshalling
//     reads a four-byte BOOL and takes garbage in the upper bytes for true);
//   - texts are GBK (code page 936) bytes ending in a zero byte: the string overloads encode them,
//     the byte[] overloads take GBK bytes as they are and add the terminator.
//
// A string holding a character that GBK cannot hold (an emoji, a Korean syllable) throws an
// ArgumentException that names the character, its index and the parameter, for example
// "character U+1F600 at index 1 has no GBK code (code page 936)"; the export is not called, so
// nothing is printed or logged. No character is replaced by "?". A null string or array throws
// ArgumentNullException.
//
// .NET Core and .NET 5 or later know code page 936 only after the host registers the code-pages
// provider once, before the first call (package System.Text.Encoding.CodePages on .NET Core):
//     System.Text.Encoding.RegisterProvider(System.Text.CodePagesEncodingProvider.Instance);
// .NET Framework has it built in; Mono needs its CJK encodings (Debian: libmono-i18n-cjk4.0-cil).
//
// Example:
//     if (!ToviraApi.LoadAddress()) throw new Exception("printer libraries missing, see the log");
//     ToviraApi.Initconfigini("Receipt Printer|1|80|ALL|LPT1|4|USB-0|192.168.1.50|Label Printer|"
//                             + "10|40|30|3|1|0|LPT1|USB-0|192.168.1.60:9100|4|");
//     if (ToviraApi.InItConfig()) ToviraApi.PrintDataLine("欢迎光临", 0, 0, 1, 1);
//     ToviraApi.TSCInit();
//     ToviraApi.TSCWinPrintln(10, 0, 28, 0, 2, 0, 0, "宋体", "草莓果茶大杯", 0.0);
//     ToviraApi.TSCWinPrintPage();
//     ToviraApi.Unloaddll();
using System;
using System.Runtime.InteropServices;
using System.Text;

namespace Tovira
{
    public static class ToviraApi
    {
        private const string Dll = "tovira.dll";

        private static Encoding gbk;

        // Code page 936, throwing EncoderFallbackException for a character it cannot hold (its
        // default would write "?"); decoding still replaces bytes that are not GBK. Looked up at the
        // first text, so a .NET Core host can register the code-pages provider before that.
        public static Encoding Gbk
        {
            get
            {
                if (gbk == null)
                    gbk = Encoding.GetEncoding(936, EncoderFallback.ExceptionFallback,
                                               DecoderFallback.ReplacementFallback);
                return gbk;
            }
        }

        // The GBK bytes of a text with the terminating zero byte. Throws ArgumentException for a
        // character that GBK cannot hold.
        public static byte[] ToGbk(string text) { return ToGbk(text, "text"); }

        // ToGbk for the argument named parameter, which the exceptions name.
        private static byte[] ToGbk(string text, string parameter)
        {
            if (text == null) throw new ArgumentNullException(parameter);
            try
            {
                return Terminated(Gbk.GetBytes(text));
            }
            catch (EncoderFallbackException e)
            {
                int character = e.IsUnknownSurrogate() ? char.ConvertToUtf32(e.CharUnknownHigh, e.CharUnknownLow)
                                                       : e.CharUnknown;
                string message = string.Format("character U+{0:X4} at index {1} has no GBK code (code page 936)",
                                               character, e.Index);
                throw new ArgumentException(message, parameter, e);
            }
        }

        private static byte[] Terminated(byte[] bytes)
        {
            if (bytes == null) throw new ArgumentNullException("bytes");
            byte[] result = new byte[bytes.Length + 1];
            Array.Copy(bytes, result, bytes.Length);
            return result;
        }

        [DllImport(Dll, CallingConvention = CallingConvention.Cdecl)]
        [return: MarshalAs(UnmanagedType.I1)]
        public static extern bool LoadAddress();

        [DllImport(Dll, CallingConvention = CallingConvention.Cdecl)]
        [return: MarshalAs(UnmanagedType.I1)]
        public static extern bool InItConfig();

        [DllImport(Dll, CallingConvention = CallingConvention.Cdecl)]
        public static extern void PrintData();

        [DllImport(Dll, CallingConvention = CallingConvention.Cdecl)]
        public static extern void Print2dData();

        [DllImport(Dll, CallingConvention = CallingConvention.Cdecl)]
        [return: MarshalAs(UnmanagedType.I1)]
        public static extern bool Unloaddll();

        [DllImport(Dll, CallingConvention = CallingConvention.Cdecl, EntryPoint = "Initconfigini")]
        private static extern void InitconfiginiBytes(byte[] config);

        [DllImport(Dll, CallingConvention = CallingConvention.Cdecl)]
        public static extern int Add(int first, int second);

        [DllImport(Dll, CallingConvention = CallingConvention.Cdecl, EntryPoint = "PrintDataLine")]
        [return: MarshalAs(UnmanagedType.I1)]
        private static extern bool PrintDataLineBytes(byte[] text, int fontType, int fontStyle, int widthTimes,
                                                      int heightTimes);

        [DllImport(Dll, CallingConvention = CallingConvention.Cdecl, EntryPoint = "PrintBarCode")]
        [return: MarshalAs(UnmanagedType.I1)]
        private static extern bool PrintBarCodeBytes(byte[] text, int barcodeType, int originX, int hriFontType,
                                                     int moduleWidth, int barcodeHeight, int hriPosition);

        [DllImport(Dll, CallingConvention = CallingConvention.Cdecl, EntryPoint = "PrintQRCode")]
        [return: MarshalAs(UnmanagedType.I1)]
        private static extern bool PrintQRCodeBytes(byte[] text, int qrParam1, int qrParam2, int qrParam3);

        [DllImport(Dll, CallingConvention = CallingConvention.Cdecl)]
        public static extern int FreeLine();

        [DllImport(Dll, CallingConvention = CallingConvention.Cdecl, EntryPoint = "TSCWinPrintln")]
        private static extern int TSCWinPrintlnBytes(int x, int y, int fontHeight, int reserved, int fontStyle,
                                                     int lineGap, int underline, byte[] faceName, byte[] text,
                                                     double scale);

        [DllImport(Dll, CallingConvention = CallingConvention.Cdecl)]
        public static extern int TSCWinPrintPage();

        [DllImport(Dll, CallingConvention = CallingConvention.Cdecl)]
        public static extern int TSCInit();

        public static void Initconfigini(string config) { InitconfiginiBytes(ToGbk(config, "config")); }
        public static void Initconfigini(byte[] gbkConfig) { InitconfiginiBytes(Terminated(gbkConfig)); }

        public static bool PrintDataLine(string text, int fontType, int fontStyle, int widthTimes, int heightTimes)
        {
            return PrintDataLineBytes(ToGbk(text), fontType, fontStyle, widthTimes, heightTimes);
        }

        public static bool PrintDataLine(byte[] gbkText, int fontType, int fontStyle, int widthTimes,
                                         int heightTimes)
        {
            return PrintDataLineBytes(Terminated(gbkText), fontType, fontStyle, widthTimes, heightTimes);
        }

        public static bool PrintBarCode(string text, int barcodeType, int originX, int hriFontType, int moduleWidth,
                                        int barcodeHeight, int hriPosition)
        {
            return PrintBarCodeBytes(ToGbk(text), barcodeType, originX, hriFontType, moduleWidth, barcodeHeight,
                                     hriPosition);
        }

        public static bool PrintBarCode(byte[] gbkText, int barcodeType, int originX, int hriFontType,
                                        int moduleWidth, int barcodeHeight, int hriPosition)
        {
            return PrintBarCodeBytes(Terminated(gbkText), barcodeType, originX, hriFontType, moduleWidth,
                                     barcodeHeight, hriPosition);
        }

        public static bool PrintQRCode(string text, int qrParam1, int qrParam2, int qrParam3)
        {
            return PrintQRCodeBytes(ToGbk(text), qrParam1, qrParam2, qrParam3);
        }

        public static bool PrintQRCode(byte[] gbkText, int qrParam1, int qrParam2, int qrParam3)
        {
            return PrintQRCodeBytes(Terminated(gbkText), qrParam1, qrParam2, qrParam3);
        }

        public static int TSCWinPrintln(int x, int y, int fontHeight, int reserved, int fontStyle, int lineGap,
                                        int underline, string faceName, string text, double scale)
        {
            return TSCWinPrintlnBytes(x, y, fontHeight, reserved, fontStyle, lineGap, underline,
                                      ToGbk(faceName, "faceName"), ToGbk(text), scale);
        }

        public static int TSCWinPrintln(int x, int y, int fontHeight, int reserved, int fontStyle, int lineGap,
                                        int underline, byte[] gbkFaceName, byte[] gbkText, double scale)
        {
            return TSCWinPrintlnBytes(x, y, fontHeight, reserved, fontStyle, lineGap, underline,
                                      Terminated(gbkFaceName), Terminated(gbkText), scale);
        }
    }
}
