// The whole calling order through bindings/csharp/Tovira.cs (see tests/package/full_order_host.c),
// one "name = result" line per call. Texts go through the string overloads (GBK encoding), except
// the configuration, which goes as GBK bytes. One step of its own, on a line beginning with "host: ":
// a text GBK cannot hold is refused before the library sees it.
using System;
using System.Text;
using Tovira;

static class FullOrder
{
    static void Report(string name, int result) { Console.WriteLine(name + " = " + result); Console.Out.Flush(); }
    static void Report(string name, bool result) { Report(name, result ? 1 : 0); }
    static void Done(string name) { Console.WriteLine(name); Console.Out.Flush(); }

    static int Main()
    {
        const string config = "Receipt Printer|1|80|ALL|LPT1|4|USB-0|192.168.1.50|Label Printer|10|40|30|3|1|0|"
                              + "LPT1|USB-0|192.168.1.60:9100|4|";
        Report("LoadAddress", ToviraApi.LoadAddress());
        ToviraApi.Initconfigini(Encoding.ASCII.GetBytes(config));
        Done("Initconfigini");
        Report("InItConfig", ToviraApi.InItConfig());
        try
        {
            ToviraApi.PrintDataLine("A\U0001F600", 0, 0, 1, 1);
            Done("host: not refused");
        }
        catch (ArgumentException e)
        {
            Done("host: refused: " + e.Message.Replace(Environment.NewLine, " "));
        }
        Report("PrintDataLine", ToviraApi.PrintDataLine("欢迎光临", 0, 0, 1, 1));
        Report("PrintDataLine", ToviraApi.PrintDataLine("Total 12.50", 0, 8, 1, 1));
        Report("PrintBarCode", ToviraApi.PrintBarCode("0123456789", 73, 20, 0, 2, 60, 2));
        Report("PrintBarCode", ToviraApi.PrintBarCode(LongBarcode(), 73, 20, 0, 2, 60, 2));
        Report("PrintQRCode", ToviraApi.PrintQRCode("https://example.com/r/1", 49, 6, 1));
        Report("PrintQRCode", ToviraApi.PrintQRCode("https://example.com/r/2", 49, 6, 1));
        Report("FreeLine", ToviraApi.FreeLine());
        ToviraApi.PrintData();
        Done("PrintData");
        Report("TSCInit", ToviraApi.TSCInit());
        Report("TSCWinPrintln", ToviraApi.TSCWinPrintln(10, 0, 28, 0, 2, 0, 0, "宋体", "草莓果茶大杯", 0.0));
        Report("TSCWinPrintln", ToviraApi.TSCWinPrintln(10, 0, 24, 0, 2, 2, 0, "宋体",
                                                        "-加糖加奶油加珍珠加果粒加奶加冰加菜加香蕉加苹果", 0.0666665));
        Report("TSCWinPrintPage", ToviraApi.TSCWinPrintPage());
        Report("Unloaddll", ToviraApi.Unloaddll());
        return 0;
    }

    // "1234567890" repeated to 98 digits: one more byte than a barcode holds.
    static string LongBarcode()
    {
        var text = new StringBuilder();
        for (int i = 0; i < 98; ++i) text.Append((char)('0' + (i + 1) % 10));
        return text.ToString();
    }
}
