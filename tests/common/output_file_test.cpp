// Files written into the download folder, in a private board: 0640 and the
// FTP account's group, new or rewritten; elsewhere the caller's mode.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "common/output_file.h"

namespace {

struct stat Stat_Of(const char* path) {
  struct stat st{};
  EXPECT_EQ(lstat(path, &st), 0) << path;
  return st;
}

// The account's group, when this board can give it (a board started by
// root maps it; one of a plain user holds only that user).
bool Group_Can_Be_Given(gid_t* gid) {
  const passwd* account = getpwnam(DOWNLOAD_ACCOUNT);
  const char* uids = getenv("NRV_BOARD_UIDS");
  if (!account || !uids || strcmp(uids, "two") != 0) return false;
  *gid = account->pw_gid;
  return true;
}

TEST(OutputFile, DownloadFolderFilesAreTheFtpGroupsAlone) {
  const struct {
    const char* path;
    mode_t old_mode;  // 0: no file before
    const char* how;
  } cases[] = {
      {"/home/nrv/download/new.txt", 0, "w"},
      {"/home/nrv/download/open.log", 0666, "a"},
      {"/home/nrv/download/private.cfg.tmp", 0600, "w+"},
  };
  gid_t group = 0;
  const bool grouped = Group_Can_Be_Given(&group);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    unlink(c.path);
    if (c.old_mode) {
      int fd = open(c.path, O_WRONLY | O_CREAT, c.old_mode);
      ASSERT_GE(fd, 0);
      ASSERT_EQ(write(fd, "old\n", 4), 4);
      fchmod(fd, c.old_mode);
      close(fd);
    }
    FILE* f = Open_Output_Stream(c.path, c.how);
    ASSERT_NE(f, nullptr);
    fputs("new\n", f);
    fclose(f);
    struct stat st = Stat_Of(c.path);
    EXPECT_EQ(st.st_mode & 07777, DOWNLOAD_FILE_MODE);
    if (grouped) {
      EXPECT_EQ(st.st_gid, group);
    }
    EXPECT_EQ(st.st_size, c.how[0] == 'a' ? 8 : 4);
  }
}

TEST(OutputFile, ElsewhereTheCallersModeAndNeverThroughALink) {
  mode_t old = umask(022);
  unlink("/tmp/out.txt");
  int fd = Open_Output_File("/tmp/out.txt", O_WRONLY, 0666);
  ASSERT_GE(fd, 0);
  close(fd);
  EXPECT_EQ(Stat_Of("/tmp/out.txt").st_mode & 07777, 0644u);
  umask(old);
  // A folder below the download folder is not the download folder.
  EXPECT_FALSE(In_Download_Folder("/home/nrv/download/sub/x"));
  EXPECT_FALSE(In_Download_Folder("/home/nrv/downloads"));
  EXPECT_TRUE(In_Download_Folder("/home/nrv/download/nrv.user.tmp"));
  // A link planted in the folder is not followed.
  unlink("/home/nrv/download/link");
  ASSERT_EQ(symlink("/tmp/out.txt", "/home/nrv/download/link"), 0);
  EXPECT_LT(Open_Output_File("/home/nrv/download/link", O_WRONLY | O_TRUNC, 0644), 0);
  EXPECT_EQ(Stat_Of("/tmp/out.txt").st_mode & 07777, 0644u);
}

}  // namespace
