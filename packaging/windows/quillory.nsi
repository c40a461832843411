; The Windows installer of quillory-cli, built by scripts/package-windows:
;   makensis -DVERSION=0.1 -DSTAGE=folder -DOUTFILE=quillory-setup-0.1.exe quillory.nsi
; STAGE holds quillory-cli.exe, Version.txt and quillory.NFO.sample. The settings, the tables and
; serve.log live beside the program; an uninstall keeps them, so that a new version finds them.
; The program is 64-bit, and Wine without its 32-bit part runs only 64-bit installers.
Target amd64-unicode
!include "LogicLib.nsh"

!define SERVICE "Quillory"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Quillory"

Name "Quillory ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "C:\Quillory"
RequestExecutionLevel admin
SetCompressor /SOLID lzma
ShowInstDetails show

Page components
Page directory
Page instfiles
UninstPage uninstConfirm
UninstPage instfiles

Section "quillory-cli" SecProgram
    SectionIn RO
    SetOutPath "$INSTDIR"
    File "${STAGE}\quillory-cli.exe"
    File "${STAGE}\Version.txt"
    File "${STAGE}\quillory.NFO.sample"
    ; The practice's own settings are never replaced.
    ${IfNot} ${FileExists} "$INSTDIR\quillory.NFO"
        CopyFiles /SILENT "$INSTDIR\quillory.NFO.sample" "$INSTDIR\quillory.NFO"
    ${EndIf}
    ; Creates the empty transfer log and sent-data table; keeps existing ones.
    nsExec::ExecToLog '"$INSTDIR\quillory-cli.exe" init-tables'
    Pop $0
    ${If} $0 != 0
        MessageBox MB_ICONSTOP "quillory-cli init-tables failed ($0); see the details." /SD IDOK
        Abort
    ${EndIf}
    WriteUninstaller "$INSTDIR\uninstall.exe"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "Quillory"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

; Runs serve whenever Windows runs, once DataPath and NetworkResult are set in quillory.NFO.
Section "Windows service (starts with Windows)" SecService
    ; A service of an earlier install is replaced, as its program's path may have changed.
    nsExec::ExecToLog '"$INSTDIR\quillory-cli.exe" service remove'
    Pop $0
    nsExec::ExecToLog '"$INSTDIR\quillory-cli.exe" service install'
    Pop $0
    ${If} $0 != 0
        MessageBox MB_ICONEXCLAMATION "The service could not be registered ($0); see the details." /SD IDOK
    ${EndIf}
SectionEnd

Section "Uninstall"
    nsExec::ExecToLog '"$INSTDIR\quillory-cli.exe" service remove'
    Pop $0
    Delete "$INSTDIR\quillory-cli.exe"
    Delete "$INSTDIR\Version.txt"
    Delete "$INSTDIR\quillory.NFO.sample"
    Delete "$INSTDIR\uninstall.exe"
    ; Removed only when empty: the settings, tables and journal stay.
    RMDir "$INSTDIR"
    DeleteRegKey HKLM "${UNINSTALL_KEY}"
SectionEnd
