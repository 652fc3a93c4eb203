// Files our programs write. What lies in the download folder is fetched over
// FTP by the "nrv" account: password salts and hashes, network settings, the
// installation's configuration and logs. Each file there is readable by that
// account's group and by no one else, whichever program writes it.
#pragma once
#include <cstdio>
#include <sys/types.h>

inline constexpr char DOWNLOAD_FOLDER[] = "/home/nrv/download/";
inline constexpr char DOWNLOAD_ACCOUNT[] = "nrv";
constexpr mode_t DOWNLOAD_FILE_MODE = 0640;

// True when path names a file in the download folder (a temporary one too).
bool In_Download_Folder(const char* path);

// The mode a file written at path gets: DOWNLOAD_FILE_MODE in the download
// folder, else mode.
mode_t Output_File_Mode(const char* path, mode_t mode);

// Opens path for writing, never through a link (flags as open's; O_CREAT,
// O_NOFOLLOW and O_CLOEXEC added), created with Output_File_Mode. In the
// download folder the file gets exactly DOWNLOAD_FILE_MODE and the group of
// DOWNLOAD_ACCOUNT, also when it was there before (without that account
// the group stays as it is, so only the owner reads it). The descriptor, or
// -1 with errno.
int Open_Output_File(const char* path, int flags, mode_t mode);

// The same as a stream: "w" empties the file, "a" appends, "w+" and "a+"
// also read; elsewhere the file is created 0666 before the umask, as by fopen.
FILE* Open_Output_Stream(const char* path, const char* how);
