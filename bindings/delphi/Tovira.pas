{ Tovira.pas: the fourteen exports of tovira.dll for Delphi and Free Pascal hosts.
  Copy this unit into the host's project and add Tovira to its uses clause; the program must be
  32-bit, like tovira.dll.

  What the declarations take care of:
    - every export is cdecl;
    - a bool result is one byte: ByteBool (not the four-byte LongBool/BOOL);
    - texts are PAnsiChar pointing to GBK (code page 936) bytes ending in a zero byte. On Delphi 2009
      and later, and on Free Pascal, convert a Unicode string with Gbk(): PAnsiChar(Gbk(s)). Keep
      the result in a variable while the call runs when the text is not a constant. nil is passed
      as a null pointer, which each export handles as the manual says.

  Gbk() raises EEncodingError (SysUtils) for a character that GBK cannot hold (an emoji, a Korean
  syllable), naming the character and its position, for example "Gbk: character U+1F600 at
  position 2 has no GBK code (code page 936)"; the export is then not called, so nothing is
  printed or logged. No character is replaced by "?" (which a plain assignment to a GbkString
  would do).

  Free Pascal on Unix (Linux, with the native build of the library) needs a widestring manager
  for code page 936: this unit uses cwstring (the C library's iconv) itself, so the program needs
  nothing more for Gbk(). It links "external 'tovira.dll'" as libtovira.dll.so: give the folder
  that holds a link libtovira.dll.so -> tovira.dll with -Fl. At run time the loader looks for
  tovira.dll (the library's own name) in LD_LIBRARY_PATH, then in the program's run path, then in
  the system's library folders: start the program with LD_LIBRARY_PATH set to the folder of
  tovira.dll, or build it with '-k-rpath=$ORIGIN' (so quoted in a shell) to find tovira.dll beside
  the program.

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

{ The GBK bytes of Text. Raises EEncodingError, naming the first character that GBK cannot hold. }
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

uses
  {$IFDEF FPC}{$IFDEF UNIX}cwstring,{$ENDIF}{$ENDIF} SysUtils;

{ The length, 1 or 2, of the UTF-16 character that starts at Position of Text (a surrogate pair
  is one character). }
function CharacterLength(const Text: UnicodeString; Position: Integer): Integer;
begin
  if (Position < Length(Text)) and (Text[Position] >= #$D800) and (Text[Position] <= #$DBFF) and
     (Text[Position + 1] >= #$DC00) and (Text[Position + 1] <= #$DFFF) then
    Result := 2
  else
    Result := 1;
end;

{ A code page converter writes "?" or a look-alike for a character it cannot hold, bytes that do
  not read back as that character: a text is GBK exactly when its bytes read back as the text.
  Only a text that does not is gone through one character at a time, to name the first character
  that does not; should every character pass alone, the text is refused all the same. }
function Gbk(const Text: UnicodeString): GbkString;
var
  Position, Size: Integer;
  Character: UnicodeString;
  CodePoint: Cardinal;
begin
  Result := GbkString(Text);
  if UnicodeString(Result) = Text then
    Exit;
  Position := 1;
  while Position <= Length(Text) do
  begin
    Size := CharacterLength(Text, Position);
    Character := Copy(Text, Position, Size);
    if UnicodeString(GbkString(Character)) <> Character then
    begin
      if Size = 2 then
        CodePoint := $10000 + (Cardinal(Ord(Character[1])) - $D800) shl 10 + (Cardinal(Ord(Character[2])) - $DC00)
      else
        CodePoint := Ord(Character[1]);
      raise EEncodingError.CreateFmt('Gbk: character U+%.4X at position %d has no GBK code (code page 936)',
                                     [CodePoint, Position]);
    end;
    Inc(Position, Size);
  end;
  raise EEncodingError.Create('Gbk: the text does not read back from its GBK code (code page 936)');
end;

end.
