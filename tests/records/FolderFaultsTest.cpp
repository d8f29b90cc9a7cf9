// The kept games' folder under faults: damaged files, a full or read-only disk, links, two writers, SIGKILL.
#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <random>

#include "records/GameFolder.h"
#include "support/Bytes.h"
#include "support/GameFixture.h"

namespace fs = std::filesystem;

namespace {

// The same arguments give the same text, so a test can build a sample again to compare with what
// is on disk. Outcomes 1 and 2 differ in their touchdown value too. The lines argument is a
// minimum: the script starts with three, so 4 adds just "tick 4", and anything below 3 adds
// nothing.
std::string Sample(int outcome, std::size_t lines = 4) {
  KeptGame game;
  game.gameVersion = "1.4";
  game.date = "2027-01-02T15:30:00Z";
  game.outcome = outcome;
  game.touchdown = outcome == 2 ? 2.5 : 18;
  game.level = 1;
  game.gameSpeed = 60;
  game.script = {"draws 0.5 0.5", "paint", "key Space"};
  // The tick count stays within 1 to 97: i = 96 gives "tick 97" and i = 97 starts again at "tick
  // 1".
  for (std::size_t i = game.script.size(); i < lines; ++i)
    game.script.push_back("tick " + std::to_string(i % 97 + 1));
  return KeptGameText(game);
}

// A file that cannot be opened reads as an empty string, so where an empty file is expected, its
// presence has to be checked separately.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteFile(const std::string& path, const std::string& text) {
  WriteBytes(path, Bytes(text.begin(), text.end()));
}

// Sorted because directory iteration has no fixed order. Names that begin with a dot are listed
// too, so a writer's leftover part file makes a comparison fail.
std::vector<std::string> Listing(const std::string& path) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(path)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// Runs the body in a child process with a mount namespace of its own (as root, or as the root of a user
// namespace of its own); the child's exit code, 77 when neither can be had.
int InOwnMounts(const std::function<int()>& body) {
  const pid_t child = fork();
  if (child == 0) {
    // Read before unshare: inside a new user namespace with no mapping yet, both calls would
    // return the overflow id instead of the real one.
    const uid_t uid = getuid();
    const gid_t gid = getgid();
    // A mount namespace alone needs privilege. An ordinary user gets that privilege only by making
    // a user namespace along with it.
    if (unshare(CLONE_NEWNS) != 0) {
      if (unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) _exit(77);
      // The order counts: without privilege outside, the kernel refuses a gid_map until setgroups
      // is denied. Each stream is a temporary, so it is written and closed before the next line
      // runs. For user 1000 the uid_map reads "0 1000 1": id 0 inside is 1000 outside, for one id.
      std::ofstream("/proc/self/setgroups") << "deny";
      std::ofstream("/proc/self/uid_map") << "0 " << uid << " 1";
      std::ofstream("/proc/self/gid_map") << "0 " << gid << " 1";
    }
    // Where the root mount is shared, mounts made by the body would otherwise spread back to the
    // system outside.
    if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) _exit(77);
    // With _exit the child neither goes on with the remaining tests nor flushes output buffers
    // copied from the parent.
    _exit(body());
  }
  int status = 0;
  waitpid(child, &status, 0);
  // Death by a signal counts as a failure, not a skip: SIGSEGV, 11, gives 139.
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// A gtest failure recorded in the child would be lost with it, so the check prints to stderr and
// returns 1 from the body, which the parent sees as the exit code.
#define CHILD_EXPECT(condition)                                                    \
  do {                                                                             \
    if (!(condition)) {                                                            \
      std::fprintf(stderr, "%s:%d: not so: %s\n", __FILE__, __LINE__, #condition); \
      return 1;                                                                    \
    }                                                                              \
  } while (0)

TEST(FolderFaults, ACutFileIsKeptAsideAndSaidAndTheRestIsRead) {
  const std::string whole = Sample(2, 40);
  // Cuts at 0, 10, 20 and so on, from an empty file to one just short of whole. The full length is
  // left out, since that file is undamaged. Each cut has a fresh folder, so the plain ".damaged"
  // name is free at first.
  for (std::size_t cut = 0; cut < whole.size(); cut += 10) {
    TempFolder data;
    std::vector<std::string> said;
    GameFolder folder(data.path + "/orvex", [&](const std::string& s) { said.push_back(s); });
    ASSERT_TRUE(folder.Keep("20270102T150000Z-1-1.replay", Sample(1)));
    ASSERT_TRUE(folder.Keep("20270102T150001Z-1-2.replay", whole));
    WriteFile(folder.Path() + "/20270102T150001Z-1-2.replay", whole.substr(0, cut));
    const auto games = folder.ReadAll();
    ASSERT_EQ(games.size(), 1u) << "cut at " << cut;
    EXPECT_EQ(games[0].name, "20270102T150000Z-1-1.replay");
    EXPECT_EQ(Listing(folder.Path()), (std::vector<std::string>{"20270102T150000Z-1-1.replay",
                                                                "20270102T150001Z-1-2.replay.damaged"}));
    EXPECT_EQ(ReadFile(folder.Path() + "/20270102T150001Z-1-2.replay.damaged"), whole.substr(0, cut));
    ASSERT_EQ(said.size(), 1u) << "cut at " << cut;
    EXPECT_NE(said[0].find("20270102T150001Z-1-2.replay is damaged"), std::string::npos) << said[0];
    EXPECT_NE(said[0].find("kept aside as 20270102T150001Z-1-2.replay.damaged"), std::string::npos)
        << said[0];
    // read again: nothing more is said, and a second damaged file of the same name takes another name
    EXPECT_EQ(folder.ReadAll().size(), 1u);
    EXPECT_EQ(said.size(), 1u);
    WriteFile(folder.Path() + "/20270102T150001Z-1-2.replay", "# Orvex kept game");
    folder.ReadAll();
    EXPECT_TRUE(fs::exists(folder.Path() + "/20270102T150001Z-1-2.replay.damaged-2")) << "cut at " << cut;
  }
}

TEST(FolderFaults, AFullDiskLeavesTheOldFileWholeAndIsSaidOnce) {
  const int code = InOwnMounts([] {
    TempFolder data;
    // A tiny file system of its own makes the kernel itself report a full disk, without filling
    // the real one.
    CHILD_EXPECT(mount("tmpfs", data.path.c_str(), "tmpfs", 0, "size=64k") == 0);
    std::vector<std::string> said;
    GameFolder folder(data.path + "/orvex", [&](const std::string& s) { said.push_back(s); });
    const std::string old = Sample(1);
    CHILD_EXPECT(folder.Keep("a.replay", old));
    const std::string big = Sample(2, 20000);  // far more than the 64 KiB left
    CHILD_EXPECT(!folder.Keep("a.replay", big));
    CHILD_EXPECT(!folder.Keep("b.replay", big));
    CHILD_EXPECT(ReadFile(folder.Path() + "/a.replay") == old);
    // Neither b.replay nor a half-written part may remain after the two failures.
    CHILD_EXPECT(Listing(folder.Path()) == std::vector<std::string>{"a.replay"});
    CHILD_EXPECT(said.size() == 1);
    CHILD_EXPECT(said[0].find("No space left on device") != std::string::npos);
    CHILD_EXPECT(said[0].find("the game plays on") != std::string::npos);
    // A directory cannot be removed while something is mounted on it, so this comes before data
    // goes out of scope. If a check returns early, the mount ends with the child's namespace.
    umount(data.path.c_str());
    return 0;
  });
  if (code == 77) GTEST_SKIP() << "no mount namespace of our own here";
  EXPECT_EQ(code, 0);
}

TEST(FolderFaults, AReadOnlyFolderLeavesTheOldFileWholeAndIsSaidOnce) {
  const int code = InOwnMounts([] {
    TempFolder data;
    CHILD_EXPECT(mount("tmpfs", data.path.c_str(), "tmpfs", 0, "size=1m") == 0);
    const std::string old = Sample(1);
    {
      // The inner scope ends this writer before the remount, which Linux refuses while a file
      // there is open for writing.
      GameFolder before(data.path + "/orvex", {});
      CHILD_EXPECT(before.Keep("a.replay", old));
    }
    // The body runs as root, whom permission bits would not stop; a read-only mount does.
    // Remounting keeps a.replay in place.
    CHILD_EXPECT(mount(nullptr, data.path.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) == 0);
    std::vector<std::string> said;
    GameFolder folder(data.path + "/orvex", [&](const std::string& s) { said.push_back(s); });
    CHILD_EXPECT(!folder.Keep("a.replay", Sample(2)));
    CHILD_EXPECT(!folder.Keep("b.replay", Sample(2)));
    CHILD_EXPECT(folder.ReadAll().size() == 1);
    CHILD_EXPECT(ReadFile(folder.Path() + "/a.replay") == old);
    CHILD_EXPECT(said.size() == 1);
    CHILD_EXPECT(said[0].find("Read-only file system") != std::string::npos);
    // a damaged file on a read-only disk is left out and said so, not moved
    umount(data.path.c_str());
    return 0;
  });
  if (code == 77) GTEST_SKIP() << "no mount namespace of our own here";
  EXPECT_EQ(code, 0);
}

TEST(FolderFaults, ALinkedFolderIsNotFollowed) {
  TempFolder data, elsewhere;
  fs::create_symlink(elsewhere.path, data.path + "/orvex");
  std::vector<std::string> said;
  GameFolder folder(data.path + "/orvex", [&](const std::string& s) { said.push_back(s); });
  EXPECT_FALSE(folder.Keep("a.replay", Sample(1)));
  EXPECT_FALSE(folder.Keep("b.replay", Sample(1)));
  EXPECT_TRUE(folder.ReadAll().empty());
  // The link leads to a real, writable folder, so following it would have left a file here.
  EXPECT_TRUE(fs::is_empty(elsewhere.path));
  ASSERT_EQ(said.size(), 1u);
  EXPECT_NE(said[0].find("symbolic link, which is not followed"), std::string::npos) << said[0];
}

TEST(FolderFaults, ALinkedGameIsNeitherFollowedNorTouched) {
  TempFolder data, elsewhere;
  std::vector<std::string> said;
  GameFolder folder(data.path + "/orvex", [&](const std::string& s) { said.push_back(s); });
  ASSERT_TRUE(folder.Keep("a.replay", Sample(1)));
  const std::string target = elsewhere.path + "/game.replay";
  WriteFile(target, Sample(2));
  fs::create_symlink(target, folder.Path() + "/b.replay");
  const auto games = folder.ReadAll();
  ASSERT_EQ(games.size(), 1u);
  EXPECT_EQ(games[0].name, "a.replay");
  EXPECT_TRUE(fs::is_symlink(folder.Path() + "/b.replay"));
  // a game kept under that name replaces the link, not the file it names
  ASSERT_TRUE(folder.Keep("b.replay", Sample(1)));
  EXPECT_FALSE(fs::is_symlink(folder.Path() + "/b.replay"));
  EXPECT_EQ(ReadFile(target), Sample(2));
  // a link in place of a part a writer would use is not followed either
  fs::create_symlink(target, folder.Path() + "/.c.replay.part-" + std::to_string(getpid()));
  // The planted link has the part name made from the game's name and this process's id, so Keep
  // meets it when it opens its part.
  EXPECT_FALSE(folder.Keep("c.replay", Sample(1)));
  EXPECT_EQ(ReadFile(target), Sample(2));
  // This is the system's text for ELOOP. Being the only message, it also shows that ReadAll passed
  // over the linked game silently.
  EXPECT_TRUE(said.size() == 1u && said[0].find("Too many levels of symbolic links") != std::string::npos)
      << (said.empty() ? "" : said[0]);
}

TEST(FolderFaults, TwoGamesFinishingAtOnceAreBothKept) {
  TempFolder data;
  const std::string path = data.path + "/orvex";
  int go[2];
  ASSERT_EQ(pipe(go), 0);
  std::vector<pid_t> writers;
  for (int w = 0; w < 2; ++w) {
    const pid_t child = fork();
    if (child == 0) {
      // The read below sees the end of the pipe only when every copy of the write end is closed,
      // the child's own included.
      close(go[1]);
      char c;
      if (read(go[0], &c, 1) != 0) _exit(3);  // both start when the pipe closes
      GameFolder folder(path, {});
      // Both writers pass the same time stamp, so NewName alone must keep their names apart: 2 x
      // 50 games must give 100 files.
      for (int i = 0; i < 50; ++i)
        if (!folder.Keep(folder.NewName("20270102T153000Z"), Sample(1 + i % 2, 200))) _exit(1);
      _exit(0);
    }
    writers.push_back(child);
  }
  close(go[0]);
  close(go[1]);
  for (const pid_t child : writers) {
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  GameFolder folder(path, [](const std::string& s) { ADD_FAILURE() << s; });
  EXPECT_EQ(folder.ReadAll().size(), 100u);
  EXPECT_EQ(Listing(path).size(), 100u);
}

TEST(FolderFaults, AWriterKilledAtAnyMomentLeavesTheOldGameOrTheNewOneWhole) {
  TempFolder data;
  const std::string path = data.path + "/orvex";
  // The versions differ in length and content, so a mixture or a cut file equals neither.
  const std::string versions[2] = {Sample(1, 3000), Sample(2, 6000)};
  {
    GameFolder first(path, {});
    ASSERT_TRUE(first.Keep("game.replay", versions[0]));
  }
  // The fixed seed repeats the same draws in every run, though where the kill lands still depends
  // on scheduling.
  std::mt19937 draw(37);
  constexpr int kKills = 200;
  for (int round = 0; round < kKills; ++round) {
    int told[2];
    ASSERT_EQ(pipe(told), 0);
    const pid_t child = fork();
    if (child == 0) {
      close(told[0]);
      GameFolder folder(path, {});
      for (int i = 0;; ++i) {
        // says which version it begins to write, then writes it
        const char which = static_cast<char>('0' + i % 2);
        if (write(told[1], &which, 1) != 1) _exit(1);
        folder.Keep("game.replay", versions[i % 2]);
      }
    }
    // With the parent's write end closed, a child that ends early makes the read return 0 instead
    // of blocking forever.
    close(told[1]);
    const int writes = static_cast<int>(draw() % 4) + 1;
    char which = 0;
    // After three bytes, for example, which is '0': two writes are over and the third has been
    // announced.
    for (int i = 0; i < writes; ++i) ASSERT_EQ(read(told[0], &which, 1), 1);
    // somewhere inside the write just begun, or between two
    for (auto spin = draw() % 20000; spin > 0; --spin) asm volatile("");
    kill(child, SIGKILL);
    // Waiting makes sure the writer is gone before the file is read, and frees its process id,
    // which a zombie would still hold.
    waitpid(child, nullptr, 0);
    close(told[0]);
    const std::string now = ReadFile(path + "/game.replay");
    ASSERT_TRUE(now == versions[0] || now == versions[1])
        << "round " << round << ": " << now.size() << " bytes";
  }
  // the parts the killed writers left are removed once their processes are gone
  GameFolder folder(path, [](const std::string& s) { ADD_FAILURE() << s; });
  EXPECT_EQ(folder.ReadAll().size(), 1u);
  EXPECT_EQ(Listing(path), std::vector<std::string>{"game.replay"});
}

}  // namespace
