#pragma once
// Texts shared by every part of the program.

inline constexpr char g_strAppTitle[] = "人事管理系统 ";  // ends with one blank
inline constexpr char g_strAppVersion[] = " 1.0 ";        // one blank before and after
// The settings file, relative to the working directory (not beside the program).
inline constexpr char g_strIniFile[] = "./SysSet.ini";
inline constexpr char g_strValueAlias[] = "myvalue";  // key column of every picker query
inline constexpr char g_strNameAlias[] = "myname";    // shown column of every picker query

// The name the toolkit's own message boxes carry as caption.
inline constexpr char g_strAppName[] = "Quorvan";
