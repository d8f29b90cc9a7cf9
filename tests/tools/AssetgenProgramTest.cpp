// The assetgen program as the build runs it: what it writes, and how it fails.

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/tools/AssetFiles.h"
#include "tools/AssetSet.h"

namespace fs = std::filesystem;

namespace {

// A scratch folder for one test, removed afterwards.
class ScratchDir {
 public:
  // The process id keeps two runs of the test program apart, and the test's name keeps the tests
  // of one run apart. A parameterised test's name holds a slash, as in
  // "ExitsNonZeroAndSaysWhy/NoArguments", so its path is one level deeper; create_directories
  // makes both levels.
  ScratchDir() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::ostringstream name;
    name << "orvex-assetgen-" << ::getpid() << '-' << info->name();
    path_ = fs::temp_directory_path() / name.str();
    // Process ids come round again, so an earlier run may have left a folder of this name. Its
    // files would upset the tests that count or list what was written.
    fs::remove_all(path_);
    fs::create_directories(path_);
  }
  ~ScratchDir() {
    // The overload with an error code reports failure without an exception. One escaping a
    // destructor would end the whole test program.
    std::error_code ignored;
    fs::remove_all(path_, ignored);
  }
  // A copy would remove the folder on its own way out, while the first object's test was still
  // using it.
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

// What one run left behind: its exit code, or -1 when there was no normal exit, and the whole text
// of its standard error.
struct Outcome {
  int exitCode;
  std::string errors;
};

// Runs the program through the shell and waits for it. Paths and arguments are put in single
// quotes, so spaces are fine but a single quote inside one would break the command. Standard
// output is dropped; standard error goes to a file in `scratch`, which must already exist, and a
// second run in the same folder replaces that file.
Outcome runAssetgen(const std::vector<std::string>& args, const fs::path& scratch) {
  const fs::path errors = scratch / "stderr.txt";
  std::ostringstream command;
  command << '\'' << ASSETGEN_EXE << '\'';
  for (const std::string& a : args) {
    command << " '" << a << '\'';
  }
  command << " >/dev/null 2>'" << errors.string() << '\'';
  const int status = std::system(command.str().c_str());
  // std::system gives a wait status, not an exit code: on Linux an exit code of 1 comes back as
  // 256. The macros take it apart, and -1 stands for an ending that was not an exit, so it can't
  // be taken for success.
  const int code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return {code, assettest::readText(errors)};
}

// The folders "deep" and "ui" don't exist beforehand, so a run that passes has also made the
// missing parents of both targets.
TEST(AssetgenProgram, WritesEveryAssetAndTheIconIntoNewFolders) {
  const ScratchDir scratch;
  const fs::path out = scratch.path() / "deep" / "assets";
  const fs::path icon = scratch.path() / "ui" / "RudoIcon.inc";
  const Outcome run = runAssetgen({out.string(), icon.string()}, scratch.path());
  ASSERT_EQ(run.exitCode, 0) << run.errors;

  const std::vector<assetgen::AssetFile> expected = assetgen::BuildAssets();
  std::size_t written = 0;
  // Only the number of entries is taken here. Together with the comparison by name below, an equal
  // count shows that no extra file was written.
  for (const auto& entry : fs::directory_iterator(out)) {
    (void)entry;
    ++written;
  }
  EXPECT_EQ(written, expected.size());
  for (const assetgen::AssetFile& f : expected) {
    // Compared inside EXPECT_TRUE so that a failure prints the file's name and not two long lists
    // of bytes.
    EXPECT_TRUE(assettest::readBytes(out / f.name) == f.bytes) << f.name;
  }
  EXPECT_EQ(assettest::readText(icon), assetgen::BuildIconInclude());
}

TEST(AssetgenProgram, WritesTheIconThemePicturesIntoOneFolderPerSize) {
  const ScratchDir scratch;
  const fs::path out = scratch.path() / "assets";
  const fs::path icon = scratch.path() / "RudoIcon.inc";
  const fs::path pngs = scratch.path() / "packaging" / "icons";
  const Outcome run = runAssetgen({out.string(), icon.string(), pngs.string()}, scratch.path());
  ASSERT_EQ(run.exitCode, 0) << run.errors;

  std::set<std::string> written;
  for (const auto& entry : fs::recursive_directory_iterator(pngs)) {
    if (entry.is_regular_file()) {
      // Taken relative to the icon folder and with forward slashes, the path has the same form as
      // the generator's names, such as "48x48/studio.moonworks.Orvex.png".
      written.insert(fs::relative(entry.path(), pngs).generic_string());
    }
  }
  std::set<std::string> expectedNames;
  for (const assetgen::AssetFile& f : assetgen::BuildIconPngs()) {
    expectedNames.insert(f.name);
    EXPECT_TRUE(assettest::readBytes(pngs / f.name) == f.bytes) << f.name;
  }
  // Comparing sets catches a missing picture and an unexpected one alike.
  EXPECT_EQ(written, expectedNames);
  EXPECT_EQ(assettest::readText(icon), assetgen::BuildIconInclude());
  // One asset stands for the rest: asking for icon pictures must not stop the ordinary assets from
  // being written.
  EXPECT_TRUE(fs::is_regular_file(out / "qor0.bmp"));
}

TEST(AssetgenProgram, RewritesAChangedIconPictureButLeavesAnIdenticalOneAlone) {
  const ScratchDir scratch;
  const std::vector<std::string> args{(scratch.path() / "assets").string(),
                                      (scratch.path() / "RudoIcon.inc").string(),
                                      (scratch.path() / "icons").string()};
  // The first run only sets the stage. It writes good files, of which one is then damaged and
  // another is given an older time.
  ASSERT_EQ(runAssetgen(args, scratch.path()).exitCode, 0);

  const fs::path spoiled = scratch.path() / "icons" / "256x256" / "studio.moonworks.Orvex.png";
  const fs::path kept = scratch.path() / "icons" / "48x48" / "studio.moonworks.Orvex.png";
  // The stream is a temporary, closed at the end of this statement, so the bad bytes are in the
  // file before the second run reads it.
  std::ofstream(spoiled, std::ios::binary | std::ios::trunc) << "not a picture";
  // The time is set back an hour because a rewrite right after the first run could get nearly the
  // same time. With an old time, any new write moves it clearly.
  const auto old = fs::file_time_type::clock::now() - std::chrono::hours(1);
  fs::last_write_time(kept, old);

  ASSERT_EQ(runAssetgen(args, scratch.path()).exitCode, 0);
  for (const assetgen::AssetFile& f : assetgen::BuildIconPngs()) {
    EXPECT_TRUE(assettest::readBytes(scratch.path() / "icons" / f.name) == f.bytes) << f.name;
  }
  EXPECT_EQ(fs::last_write_time(kept), old) << "an unchanged icon picture was written again";
}

TEST(AssetgenProgram, RewritesChangedFilesButLeavesIdenticalOnesAlone) {
  const ScratchDir scratch;
  const fs::path out = scratch.path() / "assets";
  // The same steps as for the icon pictures, but with the output folder as the sole argument, so
  // this covers the ordinary assets.
  ASSERT_EQ(runAssetgen({out.string()}, scratch.path()).exitCode, 0);

  const fs::path spoiled = out / "qor9.bmp";
  const fs::path kept = out / "qor0.bmp";
  std::ofstream(spoiled, std::ios::binary | std::ios::trunc) << "not a picture";
  const auto old = fs::file_time_type::clock::now() - std::chrono::hours(1);
  fs::last_write_time(kept, old);

  ASSERT_EQ(runAssetgen({out.string()}, scratch.path()).exitCode, 0);
  const std::vector<assetgen::AssetFile> expected = assetgen::BuildAssets();
  for (const assetgen::AssetFile& f : expected) {
    EXPECT_TRUE(assettest::readBytes(out / f.name) == f.bytes) << f.name;
  }
  EXPECT_EQ(fs::last_write_time(kept), old) << "an unchanged file was written again";
}

// One wrong way to call the program. `name` becomes part of the test's name, so it must be unique
// and made of letters, digits or underscores; `message` need only occur somewhere in the error
// text.
struct FailureCase {
  std::string name;
  // Arguments, with {dir} standing for the test's scratch folder.
  std::vector<std::string> args;
  std::string message;
};

// GoogleTest finds this by the argument's type and uses it to print a case; without it a failure
// would show the struct as raw bytes.
void PrintTo(const FailureCase& c, std::ostream* os) {
  *os << c.name;
}

class AssetgenFailure : public ::testing::TestWithParam<FailureCase> {};

TEST_P(AssetgenFailure, ExitsNonZeroAndSaysWhy) {
  const ScratchDir scratch;
  // The three obstacles the cases below aim at: a plain file where a folder is needed, a folder
  // where the icon include should go, and a folder bearing the name of one of the icon pictures.
  std::ofstream(scratch.path() / "plain-file") << "in the way";
  fs::create_directories(scratch.path() / "a-folder");
  fs::create_directories(scratch.path() / "icons" / "48x48" / "studio.moonworks.Orvex.png");
  std::vector<std::string> args;
  for (const std::string& a : GetParam().args) {
    // Expand {dir}, which only ever starts an argument.
    std::ostringstream arg;
    if (a.starts_with("{dir}")) {
      // "{dir}" is five characters long, so "{dir}/plain-file" keeps "/plain-file" and gets the
      // real folder in front.
      arg << scratch.path().string() << a.substr(5);
    } else {
      arg << a;
    }
    args.push_back(arg.str());
  }
  const Outcome run = runAssetgen(args, scratch.path());
  EXPECT_NE(run.exitCode, 0);
  // The exit code alone would also accept a crash. Asking for the message as well ties the failure
  // to the expected cause.
  EXPECT_NE(run.errors.find(GetParam().message), std::string::npos) << run.errors;
}

// The expected text tells where the program stops. With "{dir}/a-folder" as the icon path, the
// parent folder exists, so making folders succeeds and opening the path for writing fails; with
// "{dir}/plain-file/icon.inc", making the parent folder fails first.
INSTANTIATE_TEST_SUITE_P(
    BadUse, AssetgenFailure,
    ::testing::Values(
        FailureCase{"NoArguments", {}, "usage: assetgen OUTDIR [ICON_INC_PATH [ICON_PNG_DIR]]"},
        FailureCase{"TooManyArguments", {"{dir}/a", "{dir}/b", "{dir}/c", "{dir}/d"}, "usage:"},
        FailureCase{"OutputFolderInsideAFile", {"{dir}/plain-file/assets"}, "cannot create directory"},
        FailureCase{"OutputFolderIsAFile", {"{dir}/plain-file"}, "cannot create directory"},
        FailureCase{"IconPathIsAFolder", {"{dir}/assets", "{dir}/a-folder"}, "cannot open"},
        FailureCase{"IconFolderInsideAFile",
                    {"{dir}/assets", "{dir}/plain-file/icon.inc"},
                    "cannot create directory"},
        FailureCase{"IconPictureFolderIsAFile",
                    {"{dir}/assets", "{dir}/icon.inc", "{dir}/plain-file"},
                    "cannot create directory"},
        FailureCase{
            "IconPicturePathIsAFolder", {"{dir}/assets", "{dir}/icon.inc", "{dir}/icons"}, "cannot open"}),
    [](const auto& param) { return param.param.name; });

}  // namespace
