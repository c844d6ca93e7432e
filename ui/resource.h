// Resource ids and the texts shared by the C++ dialog code and the Windows
// resource script: only preprocessor definitions, so that the resource
// compiler can include it too.
#pragma once

#define IDD_ABOUTBOX 100
#define IDS_ABOUTBOX 101
#define IDD_MAIN_DIALOG 102
#define IDR_MAINFRAME 128

#define IDC_SOURCE_PATH 1000
#define IDC_BROWSE_SOURCE 1001
#define IDC_OUTPUT_FOLDER 1002
#define IDC_BROWSE_OUTPUT 1003
#define IDC_PROGRESS 1004
#define IDC_FILE_PROGRESS 1005
#define IDC_STATIC (-1)

// System-menu command of the About entry. Its low four bits are zero, as the
// system wants of such ids.
#define IDM_ABOUTBOX 0x0010

#ifndef IDOK
#define IDOK 1
#endif
#ifndef IDCANCEL
#define IDCANCEL 2
#endif
#ifndef ID_HELP
#define ID_HELP 0xE146
#endif

#define KESTRUNE_ABOUT_MENU_TEXT "&About Kestrune..."
#define KESTRUNE_MAKERS_NOTICE "Copyright (C) 2026 The Kestrune developers"
