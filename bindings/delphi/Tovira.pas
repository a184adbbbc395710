{ Tovira.pas: the fourteen exports of tovira.dll for Delphi and Free Pascal hosts.
  Copy this unit into the host's project and add Tovira to its uses clause; the program must be
  32-bit, like tovira.dll.

  What the declarations take care of:
    - every export is cdecl;
    - a bool result is one byte: ByteBool (not the four-byte LongBool/BOOL);
    - texts are PAnsiChar pointing to GBK (code page 936) bytes ending in a zero byte. On Delphi 2009
      and later, and on Free Pascal, convert a Unicode string with Gbk(): PAnsiChar(Gbk(s)). Keep
      the result in a variable while the call runs when the text is not a constant.
  Free Pascal on Linux links "external 'tovira.dll'" as libtovira.dll.so.

  Example:
    if not LoadAddress then Halt(1);
    Initconfigini('Receipt Printer|1|80|ALL|LPT1|4|USB-0|192.168.1.50|Label Printer|10|40|30|3|1|0|' +
                  'LPT1|USB-0|192.168.1.60:9100|4|');
    if InItConfig then PrintDataLine(PAnsiChar(Gbk('欢迎光临')), 0, 0, 1, 1);
    TSCInit;
    TSCWinPrintln(10, 0, 28, 0, 2, 0, 0, PAnsiChar(Gbk('宋体')), PAnsiChar(Gbk('草莓果茶大杯')), 0.0);
    TSCWinPrintPage;
    Unloaddll; }
unit Tovira;

{$IFDEF FPC}
  {$MODE DELPHI}
  {$CODEPAGE UTF8}
{$ENDIF}

interface

const
  ToviraDll = 'tovira.dll';

type
  { An AnsiString that holds GBK bytes: assigning a Unicode string to it converts to code page 936. }
  GbkString = type AnsiString(936);

function Gbk(const Text: UnicodeString): GbkString;

function LoadAddress: ByteBool; cdecl; external ToviraDll;
function InItConfig: ByteBool; cdecl; external ToviraDll;
procedure PrintData; cdecl; external ToviraDll;
procedure Print2dData; cdecl; external ToviraDll;
function Unloaddll: ByteBool; cdecl; external ToviraDll;
procedure Initconfigini(Config: PAnsiChar); cdecl; external ToviraDll;
function Add(First, Second: Integer): Integer; cdecl; external ToviraDll;
function PrintDataLine(Text: PAnsiChar; FontType, FontStyle, WidthTimes, HeightTimes: Integer): ByteBool;
  cdecl; external ToviraDll;
function PrintBarCode(Text: PAnsiChar; BarcodeType, OriginX, HriFontType, ModuleWidth, BarcodeHeight,
  HriPosition: Integer): ByteBool; cdecl; external ToviraDll;
function PrintQRCode(Text: PAnsiChar; QrParam1, QrParam2, QrParam3: Integer): ByteBool;
  cdecl; external ToviraDll;
function FreeLine: Integer; cdecl; external ToviraDll;
function TSCWinPrintln(X, Y, FontHeight, Reserved, FontStyle, LineGap, Underline: Integer;
  FaceName, Text: PAnsiChar; Scale: Double): Integer; cdecl; external ToviraDll;
function TSCWinPrintPage: Integer; cdecl; external ToviraDll;
function TSCInit: Integer; cdecl; external ToviraDll;

implementation

function Gbk(const Text: UnicodeString): GbkString;
begin
  Result := GbkString(Text);
end;

end.
