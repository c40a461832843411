; The Windows installer of quillory-cli, built by scripts/package-windows:
;   makensis -DVERSION=0.1 -DSTAGE=folder -DOUTFILE=quillory-setup-0.1.exe quillory.nsi
; STAGE holds quillory-cli.exe, Version.txt and quillory.NFO.sample. The settings, the tables and
; serve.log live beside the program; an uninstall keeps them, so that a new version finds them.
; The program is 64-bit, and Wine without its 32-bit part runs only 64-bit installers.
;
; The service runs the program as the system account, so whoever can change the program's folder,
; or rename what holds it, could run code as the system. The installer therefore takes only a new
; folder directly on a drive or inside Program Files, or the folder of an earlier install, and
; gives it to the administrators: the system and the administrators may change it, users may read.
Target amd64-unicode
!include "LogicLib.nsh"
!include "FileFunc.nsh"

!define SERVICE "Quillory"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Quillory"
; The folder the installer made and restricted; kept after an uninstall that leaves the folder.
!define FOLDER_KEY "Software\Quillory"
; System, Administrators: full control; Users: read and run. Applies to everything beneath.
!define FOLDER_RIGHTS "*S-1-5-18:(OI)(CI)F *S-1-5-32-544:(OI)(CI)F *S-1-5-32-545:(OI)(CI)RX"

Name "Quillory ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "C:\Quillory"
RequestExecutionLevel admin
SetCompressor /SOLID lzma
ShowInstDetails show

Page components
Page directory "" "" leaveFolderPage
Page instfiles
UninstPage uninstConfirm
UninstPage instfiles

Var folderProblem

; Sets folderProblem to why INSTDIR cannot hold the program, or to "".
Function checkFolder
    StrCpy $folderProblem ""
    ${GetParent} "$INSTDIR" $R0
    StrLen $R1 $R0
    ${If} $R1 != 2
    ${AndIf} $R0 != $PROGRAMFILES64
        StrCpy $folderProblem "Quillory's service runs with the system's rights, so its folder must be directly on a drive (such as C:\Quillory) or inside $PROGRAMFILES64, where only administrators can rename it. Choose another folder."
        Return
    ${EndIf}
    ${IfNot} ${FileExists} "$INSTDIR\*.*"
        Return
    ${EndIf}
    ReadRegStr $R2 HKLM "${FOLDER_KEY}" "Folder"
    ${If} $R2 != $INSTDIR
        ; An install by an earlier installer, which did not record its folder.
        ReadRegStr $R2 HKLM "${UNINSTALL_KEY}" "InstallLocation"
    ${EndIf}
    ${If} $R2 != $INSTDIR
        StrCpy $folderProblem "$INSTDIR already exists. Quillory's service runs with the system's rights, so it installs only into a new folder, which the installer makes and restricts, or into the folder of an earlier install. Choose another folder."
    ${ElseIf} ${FileExists} "$INSTDIR\*.dll"
    ${OrIf} ${FileExists} "$INSTDIR\quillory-cli.exe.local"
        StrCpy $folderProblem "$INSTDIR holds program libraries that Quillory does not install; someone may have put them there to run with the system's rights. Remove them, or choose another folder."
    ${EndIf}
FunctionEnd

Function leaveFolderPage
    Call checkFolder
    ${If} $folderProblem != ""
        MessageBox MB_ICONSTOP "$folderProblem"
        Abort
    ${EndIf}
FunctionEnd

Function restrict # ARGUMENTS: runs icacls on the folder, stops the install when it fails
    Exch $R3
    nsExec::ExecToLog '"$SYSDIR\icacls.exe" $R3'
    Pop $R4
    ${If} $R4 != 0
        MessageBox MB_ICONSTOP "Unable to restrict the rights on $INSTDIR (icacls $R3: $R4); see the details." /SD IDOK
        Abort
    ${EndIf}
    Pop $R3
FunctionEnd
!macro restrict ARGUMENTS
    Push `${ARGUMENTS}`
    Call restrict
!macroend

; Makes INSTDIR, or takes the earlier install's, and leaves it to the administrators.
Function prepareFolder
    Call checkFolder
    ${If} $folderProblem != ""
        MessageBox MB_ICONSTOP "$folderProblem" /SD IDOK
        Abort
    ${EndIf}
    ${If} ${FileExists} "$INSTDIR\*.*"
        ; An earlier installer left the folder open to users: nothing in it may keep its own
        ; rights or a user as its owner.
        !insertmacro restrict `"$INSTDIR" /inheritance:r /grant:r ${FOLDER_RIGHTS}`
        !insertmacro restrict `"$INSTDIR" /setowner *S-1-5-32-544 /T`
        !insertmacro restrict `"$INSTDIR\*" /reset /T`
    ${Else}
        CreateDirectory "$INSTDIR"
        !insertmacro restrict `"$INSTDIR" /inheritance:r /grant:r ${FOLDER_RIGHTS}`
        !insertmacro restrict `"$INSTDIR" /setowner *S-1-5-32-544`
        ; Whatever a user put in before the rights changed would keep its own.
        FindFirst $R5 $R6 "$INSTDIR\*.*"
        ${DoWhile} $R6 != ""
            ${If} $R6 != "."
            ${AndIf} $R6 != ".."
                ${Break}
            ${EndIf}
            FindNext $R5 $R6
        ${Loop}
        FindClose $R5
        ${If} $R6 != ""
            MessageBox MB_ICONSTOP "Something was put into $INSTDIR while it was made ($R6). Remove the folder, or choose another one." /SD IDOK
            Abort
        ${EndIf}
    ${EndIf}
    WriteRegStr HKLM "${FOLDER_KEY}" "Folder" "$INSTDIR"
FunctionEnd

Section "quillory-cli" SecProgram
    SectionIn RO
    Call prepareFolder
    ; Windows does not let a running program be replaced; net waits until the service stopped.
    nsExec::ExecToLog '"$SYSDIR\net.exe" stop ${SERVICE}'
    Pop $0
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
    ; Removed only when empty: the settings, tables and journal stay, and so does the record
    ; that the installer made the folder, so that a new install may use it again.
    RMDir "$INSTDIR"
    ${IfNot} ${FileExists} "$INSTDIR\*.*"
        DeleteRegKey HKLM "${FOLDER_KEY}"
    ${EndIf}
    DeleteRegKey HKLM "${UNINSTALL_KEY}"
SectionEnd
