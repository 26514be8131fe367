<#
.SYNOPSIS
    Collects disk usage per folder and writes a report.
.PARAMETER Root
    The folder to scan.
#>
[CmdletBinding(SupportsShouldProcess)]
param(
    [Parameter(Mandatory = $true, Position = 0)]
    [string]$Root,
    [int]$Top = 10,
    [switch]$AsJson
)

Set-StrictMode -Version Latest
$ErrorActionPreference = 'Stop'

#region Helpers
function Format-Size {
    param([long]$Bytes)
    if ($Bytes -ge 1GB) { return '{0:N2} GB' -f ($Bytes / 1GB) }
    elseif ($Bytes -ge 1MB) { return "{0:N1} MB" -f ($Bytes / 1MB) }
    else { return "$Bytes bytes" }
}

function Get-FolderSize($Path) {
    $sum = (Get-ChildItem -LiteralPath $Path -Recurse -File -ErrorAction SilentlyContinue |
        Measure-Object -Property Length -Sum).Sum
    [pscustomobject]@{ Path = $Path; Bytes = [long]$sum }
}
function global:Reset-Report([string]$Name) {
    $script:Count = 0
    $Name | ForEach-Object { Write-Verbose $_ }
}
#endregion

class Report {
    [string]$Title
    [System.Collections.Generic.List[object]]$Rows = @()

    Report([string]$title) { $this.Title = $title }

    [string] ToText() {
        $lines = foreach ($r in $this.Rows) { "{0,-40} {1,12}" -f $r.Path, (Format-Size $r.Bytes) }
        return ($lines -join "`n")
    }
}

enum Level { Low = 1; High = 0x10 }

$report = [Report]::new("Usage of $Root on $(Get-Date -Format 'yyyy-MM-dd')")
$folders = Get-ChildItem -Path $Root -Directory
$i = 0
foreach ($folder in $folders) {
    $i++
    Write-Progress -Activity 'Scanning' -Status $folder.Name -PercentComplete ($i / $folders.Count * 100)
    $report.Rows.Add((Get-FolderSize $folder.FullName))
}

$sorted = $report.Rows | Sort-Object Bytes -Descending | Select-Object -First $Top
switch -Regex ($env:OS) {
    '^Windows' { $sep = '\' }
    default    { $sep = '/' }
}

$here = @"
Report: $($report.Title)
Folders: $($folders.Count)   Separator: $sep
Escapes: tab`there, quote `" and dollar `$notAVariable
"@

$literal = @'
Nothing $expands here, not even $(this)
'@

try {
    if ($AsJson -and $sorted.Count -gt 0) {
        $sorted | ConvertTo-Json -Depth 3 | Set-Content -Path "$Root${sep}usage.json"
    } elseif (-not $AsJson) {
        $here; $literal
        $sorted | Format-Table -AutoSize
    }
    $ratio = 3.5e-1 * 2 + 1.5KB - 0x1F
    $items = 1..5 | Where-Object { $_ % 2 -eq 1 -and $_ -notin @(3) }
    $splat = @{ Path = $Root; Filter = '*.log' }
    Get-ChildItem @splat | Remove-Item -WhatIf
}
catch [System.IO.IOException] {
    Write-Error "I/O failed: $($_.Exception.Message)"
}
finally {
    Write-Verbose 'done' # trailing comment
}
