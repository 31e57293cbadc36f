// A fresh directory for one test, removed with everything in it at the end.
#pragma once

#include <filesystem>
#include <string>

namespace quon::test {

class temp_dir {
public:
    temp_dir();
    ~temp_dir();
    temp_dir(const temp_dir&) = delete;
    temp_dir& operator=(const temp_dir&) = delete;

    const std::filesystem::path& path() const { return root; }
    // The directory in the form the program uses: UTF-8, backslashes, a drive (Z: on POSIX),
    // without a trailing backslash.
    std::string windowsPath() const;
    // windowsPath() + "\" + name.
    std::string windowsPath(const std::string& name) const;

private:
    std::filesystem::path root;
};

// The Windows form of a path of this machine (Z:\... for a POSIX path).
std::string windowsForm(const std::filesystem::path& p);

// Whole-file helpers for checking what the program wrote.
std::string readFile(const std::filesystem::path& p);
void writeFile(const std::filesystem::path& p, const std::string& bytes);

} // namespace quon::test
