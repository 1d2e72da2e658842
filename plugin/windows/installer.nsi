; The Windows installer of one DLL. The build defines:
;   VERSION      the product's version
;   BITS         32 or 64: the DLL's, and so the registry view it reads
;   STAGE        a folder holding the DLL, the factory bank, the readme and
;                the licence as `cmake --install` lays them out
;   FOLDER_LIMIT the most characters of its folder the plug-in reads
;   OUTFILE      the installer to write
!if ${BITS} == 64
  Target amd64-unicode
!else
  Target x86-unicode
!endif
SetCompressor /SOLID lzma

!include LogicLib.nsh
!include MUI2.nsh

!define PRODUCT_KEY "SOFTWARE\larkhollow\morvel Demo"
; Each DLL's installer has an entry of its own, so both can stay side by side.
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\morvel-${BITS}-bit"

Name "morvel ${VERSION} (${BITS}-bit)"
OutFile "${OUTFILE}"
; The folder's registry value lives under HKLM, which only an administrator
; may write.
RequestExecutionLevel admin
; A 32-bit installer's $PROGRAMFILES is "Program Files (x86)" on 64-bit
; Windows and "Program Files" on 32-bit Windows, as a 32-bit DLL belongs.
InstallDir "$PROGRAMFILES\VstPlugins\morvel"
; A reinstall offers the folder the plug-in reads now, in the installer's own
; view, which is its DLL's.
InstallDirRegKey HKLM "${PRODUCT_KEY}" "path"

!define MUI_ABORTWARNING
!insertmacro MUI_PAGE_LICENSE "${STAGE}\LICENSE"
!define MUI_DIRECTORYPAGE_TEXT_TOP "The folder of the plug-in, its factory bank and its readme. Add it to your host's VST plug-in folders. At most ${FOLDER_LIMIT} bytes in UTF-8 (as many letters of ASCII, fewer of others): the plug-in reads no more."
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"

Function .onInit
  SetRegView ${BITS}
FunctionEnd

Function un.onInit
  SetRegView ${BITS}
FunctionEnd

; The folder's length as the plug-in reads it, in bytes of UTF-8 (a letter
; outside ASCII takes two or more): into $0.
Function FolderBytes
  System::Call 'kernel32::WideCharToMultiByte(i 65001, i 0, w "$INSTDIR", i -1, p 0, i 0, p 0, p 0) i .r0'
  IntOp $0 $0 - 1
FunctionEnd

; The directory page's Next button stays off for a folder the plug-in could
; not read whole.
Function .onVerifyInstDir
  Call FolderBytes
  ${If} $0 > ${FOLDER_LIMIT}
    Abort
  ${EndIf}
FunctionEnd

Section "morvel"
  ; A silent install passes no page, so the length is checked here as well.
  Call FolderBytes
  ${If} $0 > ${FOLDER_LIMIT}
    MessageBox MB_OK|MB_ICONSTOP "$INSTDIR$\n$\nis $0 bytes long in UTF-8; the plug-in reads at most ${FOLDER_LIMIT}. Choose a shorter folder." /SD IDOK
    SetErrorLevel 2
    Quit
  ${EndIf}

  SetOutPath "$INSTDIR"
  File "${STAGE}\morvel.dll"
  File "${STAGE}\LKH-morvel-default.fxb"
  File "${STAGE}\README.txt"
  File "${STAGE}\LICENSE"
  WriteRegStr HKLM "${PRODUCT_KEY}" "path" "$INSTDIR"

  WriteUninstaller "$INSTDIR\uninstall.exe"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "morvel ${VERSION} (${BITS}-bit VST 2)"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "larkhollow"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

Section "Uninstall"
  Delete "$INSTDIR\morvel.dll"
  Delete "$INSTDIR\LKH-morvel-default.fxb"
  Delete "$INSTDIR\README.txt"
  Delete "$INSTDIR\LICENSE"
  Delete "$INSTDIR\uninstall.exe"
  ; Whatever else the user keeps there stays, and with it the folder.
  RMDir "$INSTDIR"

  ; The value and the Apps & features entry go only while they name this
  ; folder: a later install elsewhere keeps its own.
  ReadRegStr $0 HKLM "${PRODUCT_KEY}" "path"
  ${If} $0 == $INSTDIR
    DeleteRegValue HKLM "${PRODUCT_KEY}" "path"
    DeleteRegKey /ifempty HKLM "${PRODUCT_KEY}"
    DeleteRegKey /ifempty HKLM "SOFTWARE\larkhollow"
  ${EndIf}
  ReadRegStr $0 HKLM "${UNINSTALL_KEY}" "InstallLocation"
  ${If} $0 == $INSTDIR
    DeleteRegKey HKLM "${UNINSTALL_KEY}"
  ${EndIf}
SectionEnd
