{ A shape unit: exercises the corners of the Pascal lexer. }
unit Shapes;

{$mode objfpc}{$H+}
{$IFDEF DEBUG}
  {$ASSERTIONS ON}
{$ENDIF}

interface

uses
  SysUtils, Classes, Math;

type
  TPoint2D = record
    X, Y: Double;
  end;

  TShapeKind = (skCircle, skSquare, skTriangle);
  TKinds = set of TShapeKind;

  { TShape is the base of every shape }
  TShape = class(TObject)
  private
    FName: string;
    FOrigin: TPoint2D;
  protected
    function GetArea: Double; virtual; abstract;
  public
    constructor Create(const AName: string);
    destructor Destroy; override;
    property Name: string read FName write FName;
    property Area: Double read GetArea;
  end;

  TCircle = class(TShape)
  strict private
    FRadius: Double;
  protected
    function GetArea: Double; override;
  end;

  TForward = class;

const
  MaxShapes = 100;
  HexValue = $FF;
  BinValue = %1010;
  OctValue = &17;
  Ratio = 1.5E-3;
  Greeting = 'Hello, ''world''';
  Controls = #13#10'next line'#9;
  Letter = #$41;

var
  Count: Integer = 0;

procedure Register(Shape: TShape);
function Describe(Shape: TShape): string;

implementation

(* A block comment
   in parentheses *)
// a line comment

constructor TShape.Create(const AName: string);
begin
  inherited Create;
  FName := AName;
  FOrigin.X := 0.0;
  FOrigin.Y := 0.0;
end;

destructor TShape.Destroy;
begin
  inherited Destroy;
end;

function TCircle.GetArea: Double;
begin
  Result := Pi * Sqr(FRadius);
end;

procedure Register(Shape: TShape);
var
  I: Integer;
begin
  if Shape = nil then
    raise Exception.Create('nil shape');
  for I := 1 to MaxShapes do
  begin
    if I mod 2 = 0 then
      Continue
    else if I > 50 then
      Break;
  end;
  case Count of
    0: Inc(Count);
    1..9: Count := Count * 2;
  else
    Count := 0;
  end;
  repeat
    Dec(Count);
  until Count <= 0;
  while Count < 3 do
    Inc(Count);
  try
    Shape.Name := UpperCase(Shape.Name);
  except
    on E: Exception do
      WriteLn('Error: ', E.Message);
  end;
end;

function Describe(Shape: TShape): string;
begin
  with Shape do
    Result := Format('%s has area %.2f', [Name, Area]);
  asm
    nop
  end;
end;

{$region 'Helpers'}
function Clamp(Value, Low, High: Integer): Integer; inline;
begin
  Result := Max(Low, Min(Value, High));
end;
{$endregion}

var
  Broken: string = 'never closed
;

initialization
  Count := 0;

finalization
  Count := -1;

end.
