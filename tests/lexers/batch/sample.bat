@echo off
rem Build script for the demo project
rem   usage: build.cmd [debug|release] [clean]
setlocal enabledelayedexpansion

set "ROOT=%~dp0"
set CONFIG=%1
if "%CONFIG%"=="" set CONFIG=release
set /a JOBS=%NUMBER_OF_PROCESSORS% * 2
set COUNT=0

:: Double-colon lines are comments too
if /i "%2"=="clean" (
    echo Cleaning %ROOT%build ...
    if exist "%ROOT%build" rd /s /q "%ROOT%build"
) else (
    echo Keeping previous output
)

if not defined VSINSTALLDIR (
    call :find_vs || goto :error
)

pushd "%ROOT%"
for %%f in (src\*.c src\*.h) do (
    set /a COUNT+=1
    echo !COUNT!: %%~nxf
)
for /f "tokens=1,2 delims==" %%a in (version.txt) do set %%a=%%b
for /f "tokens=*" %%g in ('where git 2^>nul') do set GIT=%%g
call :probe go1.17 2>&1
for /l %%i in (1,1,3) do echo pass %%i
for /d %%d in (lib\*) do echo library %%~nd

if %COUNT% GTR 100 (echo many files) else echo %COUNT% files
if errorlevel 1 goto :error
if exist "%ROOT%out\app.exe" del "%ROOT%out\app.exe" >nul 2>&1

cmake -S . -B build -G "Ninja" -DCMAKE_BUILD_TYPE=%CONFIG%
if %errorlevel% neq 0 goto :error
cmake --build build -j %JOBS%
echo Substring: %ROOT:~0,3% and replace: %PATH:;=,%
echo 50%% done ^& escaped ampersand
popd
call :report "%CONFIG%" %COUNT%
goto :eof

:find_vs
rem Look for the compiler
set "VSWHERE=%ProgramFiles(x86)%\Microsoft Visual Studio\Installer\vswhere.exe"
if not exist "%VSWHERE%" exit /b 1
for /f "usebackq delims=" %%i in (`"%VSWHERE%" -latest -property installationPath`) do (
    call "%%i\VC\Auxiliary\Build\vcvars64.bat" >nul
)
exit /b 0

:report
echo Built configuration %~1 with %2 sources
title Build finished
exit /b 0

:error
echo Build failed with error %errorlevel% 1>&2
endlocal
exit /b 1

:parse_args
rem Loop over the arguments with shift
if "%~1"=="" goto :args_done
if /i "%~1"=="/v" (set VERBOSE=1) else if /i "%~1"=="/q" (set QUIET=1)
shift
goto :parse_args
:args_done

set "MSG=Hello ^& welcome"
set /p NAME=Your name? 
echo !MSG!, %NAME%! Today is %DATE:~0,10%
echo %%NOT_A_VARIABLE%% and 100%% literal percent
>>"%TEMP%\log.txt" echo appended line
type nul > "%TEMP%\empty.txt"
findstr /r /c:"^REM" "%~f0" | find /c /v "" 
if defined VERBOSE echo Verbose mode & echo second command
if exist "%ProgramFiles%\Git\bin\git.exe" (
    "%ProgramFiles%\Git\bin\git.exe" --version
) else (
    echo Git not found 1>&2
)
for /r "%ROOT%src" %%g in (*.cpp) do echo %%~fg
start "" /wait notepad.exe "%~dp0readme.txt"
rem end of file
