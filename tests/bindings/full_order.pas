{ The whole calling order through bindings/delphi/Tovira.pas (see tests/package/full_order_host.c),
  one "name = result" line per call. Chinese texts go through Gbk(). One step of its own, on a line
  beginning with "host: ": a text GBK cannot hold is refused by Gbk() before the library sees it.
  The program uses no widestring manager of its own: the unit brings what Gbk() needs. }
program full_order;

{$MODE DELPHI}
{$CODEPAGE UTF8}

uses
  SysUtils, Tovira;

const
  Config = 'Receipt Printer|1|80|ALL|LPT1|4|USB-0|192.168.1.50|Label Printer|10|40|30|3|1|0|' +
           'LPT1|USB-0|192.168.1.60:9100|4|';

procedure Report(const Name: string; Result: Integer); overload;
begin
  WriteLn(Name, ' = ', Result);
  Flush(Output);
end;

procedure Report(const Name: string; Result: ByteBool); overload;
begin
  Report(Name, Ord(Result <> False));
end;

procedure Done(const Name: string);
begin
  WriteLn(Name);
  Flush(Output);
end;

var
  Face, Welcome, Drink, Extras: GbkString;
  LongBarcode: AnsiString;
  I: Integer;
begin
  Face := Gbk('宋体');
  Welcome := Gbk('欢迎光临');
  Drink := Gbk('草莓果茶大杯');
  Extras := Gbk('-加糖加奶油加珍珠加果粒加奶加冰加菜加香蕉加苹果');
  LongBarcode := '';
  for I := 1 to 98 do
    LongBarcode := LongBarcode + Chr(Ord('0') + I mod 10);

  Report('LoadAddress', LoadAddress);
  Initconfigini(Config);
  Done('Initconfigini');
  Report('InItConfig', InItConfig);
  try
    PrintDataLine(PAnsiChar(Gbk('A'#$D83D#$DE00)), 0, 0, 1, 1);
    Done('host: not refused');
  except
    on E: EEncodingError do Done('host: refused: ' + E.Message);
  end;
  Report('PrintDataLine', PrintDataLine(PAnsiChar(Welcome), 0, 0, 1, 1));
  Report('PrintDataLine', PrintDataLine('Total 12.50', 0, 8, 1, 1));
  Report('PrintBarCode', PrintBarCode('0123456789', 73, 20, 0, 2, 60, 2));
  Report('PrintBarCode', PrintBarCode(PAnsiChar(LongBarcode), 73, 20, 0, 2, 60, 2));
  Report('PrintQRCode', PrintQRCode('https://example.com/r/1', 49, 6, 1));
  Report('PrintQRCode', PrintQRCode('https://example.com/r/2', 49, 6, 1));
  Report('FreeLine', FreeLine);
  PrintData;
  Done('PrintData');
  Report('TSCInit', TSCInit);
  Report('TSCWinPrintln', TSCWinPrintln(10, 0, 28, 0, 2, 0, 0, PAnsiChar(Face), PAnsiChar(Drink), 0.0));
  Report('TSCWinPrintln', TSCWinPrintln(10, 0, 24, 0, 2, 2, 0, PAnsiChar(Face), PAnsiChar(Extras), 0.0666665));
  Report('TSCWinPrintPage', TSCWinPrintPage);
  Report('Unloaddll', Unloaddll);
end.
