// The install into a temporary directory: verification, extraction and the launch's failure.
// A successful launch is left to the end-to-end runs.

#include "app/install.h"

#include "app/package_reference.h"
#include "app/sha256.h"
#include "tests/app/console_capture.h"
#include "tests/app/download_fixture.h"
#include "tests/support/tar_writer.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

namespace fs = std::filesystem;

namespace quon::test {
namespace {

// The digest as text, made with the program's own sha256 and digestText, so these tests check how
// the install uses a digest and not whether the hash itself is right.
std::string digestOf(const std::string& bytes) {
    sha256 hash;
    hash.update(bytes.data(), bytes.size());
    unsigned char digest[sha256::digestSize];
    EXPECT_TRUE(hash.finish(digest));
    string text = digestText(digest);
    return std::string(text.c_str(), text.length());
}

// The line holds the digest, two spaces and the released file's name, although the package itself
// is written as quon.tgz.
std::string referenceTo(const std::string& package) {
    return digestOf(package) + "  quon-6.36.2.tgz\n";
}

// A package without quon.exe in it.
std::string readmePackage() {
    // The two zero blocks are tar's end mark. With no program inside, a test that gets past
    // verification ends at a failed launch and starts nothing.
    return gzipWrap(tar_writer().file("readme.txt", "read me\n").zeroBlocks(2).bytes());
}

// A package, its reference and an empty destination in a temporary directory, and the console.
struct install_site {
    // The members are ready before this body runs, so directory exists. The destination must be
    // there even when nothing is extracted, because fs::is_empty throws for a missing path.
    install_site() { fs::create_directory(destination()); }

    fs::path destination() const { return directory.path() / "destination"; }

    // Writes the files that are given, then installs.
    void install(const std::optional<std::string>& package,
                 const std::optional<std::string>& reference) {
        // Without a value no file is written, and the install meets a missing one.
        if (package) {
            writeFile(directory.path() / "quon.tgz", *package);
        }
        if (reference) {
            writeFile(directory.path() / "quon-6.36.2.tgz.sha256", *reference);
        }
        installPackage(string(packagePath.c_str()), string(referencePath.c_str()),
                       string((windowsForm(destination()) + "\\").c_str()));
    }

    // Has to stay ahead of the two paths below: members are initialised in the order of
    // declaration, and both paths are made from it.
    temp_dir directory;
    console_capture console;
    const std::string packagePath = directory.windowsPath("quon.tgz");
    const std::string referencePath = directory.windowsPath("quon-6.36.2.tgz.sha256");
};

// The package used here is intact and would leave readme.txt behind if it were extracted, so an
// empty destination shows that the install stopped before that.
TEST(Install, APackageThatFailsVerificationIsNeitherOpenedNorExtracted) {
    const std::string package = readmePackage();
    const std::string right = digestOf(package);
    // A well-formed digest of other bytes, so the comparison has to refuse it, not the reading of
    // the reference.
    const std::string wrong = digestOf("something else");
    const struct {
        const char* name;
        std::optional<std::string> package;
        std::optional<std::string> reference;
        std::string line; // "@" stands for the path of the file named
    } cases[] = {
        {"no reference", package, std::nullopt,
         "package not verified: cannot read the package reference @"},
        {"a reference that is not a digest", package, "sha256 of quon.tgz\n",
         "package not verified: the package reference @ is not a SHA-256 digest"},
        {"no package", std::nullopt, right + "  quon-6.36.2.tgz\n",
         "package not verified: cannot read @"},
        {"another digest", package, wrong + "  quon-6.36.2.tgz\n",
         "package failed verification: expected SHA-256 " + wrong + ", got " + right},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        install_site site;
        site.install(c.package, c.reference);
        std::string line = c.line;
        // A case that has its package complains about the reference, and the one without complains
        // about the package. The last case has no "@" and stays as it is.
        if (size_t at = line.find('@'); at != std::string::npos) {
            line.replace(at, 1, c.package ? site.referencePath : site.packagePath);
        }
        EXPECT_EQ(site.console.text(), line + "\n" + pauseLines);
        EXPECT_TRUE(fs::is_empty(site.destination()));
    }
}

// What was extracted before the damage stays; nothing is started.
TEST(Install, ADamagedArchiveShowsTheExtractionsLinesThenThePause) {
    tar_fields damaged;
    damaged.name = "quon.exe";
    // The fault is in the second entry's header alone, so first.txt is written before the
    // extraction reaches it.
    damaged.checksumError = 1;
    const std::string package = gzipWrap(
        tar_writer().file("first.txt", "first\n").entry(damaged, "MZ").zeroBlocks(2).bytes());
    install_site site;
    // The reference is made from the damaged bytes, so verification passes and the extraction has
    // to find the fault.
    site.install(package, referenceTo(package));
    // The whole console text is compared, so a launch error after the extraction's line would fail
    // the test too.
    EXPECT_EQ(site.console.text(),
              "Untar " + site.packagePath + ": bad header csum\n" + pauseLines);
    EXPECT_EQ(readFile(site.destination() / "first.txt"), "first\n");
    EXPECT_FALSE(fs::exists(site.destination() / "quon.exe"));
}

TEST(Install, ACompletePackageWithoutTheProgramFailsToLaunch) {
    const std::string package = readmePackage();
    install_site site;
    site.install(package, referenceTo(package));
    // 2 is the missing-file code of both systems (ERROR_FILE_NOT_FOUND, ENOENT).
    EXPECT_EQ(
        expectErrorLine(site.console.text(), "ShellExecute: ", std::string("\n") + pauseLines), 2u);
    // The file's presence shows that the package was verified and extracted, so the error above
    // comes from the launch and not from an earlier step.
    EXPECT_EQ(readFile(site.destination() / "readme.txt"), "read me\n");
}

} // namespace
} // namespace quon::test
