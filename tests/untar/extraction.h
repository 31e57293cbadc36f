// Runs the extractor the way the install step does and records what it printed, and lists what
// a directory holds, so a case can compare the outcome, every console line and the tree made.
#pragma once

#include <filesystem>
#include <map>
#include <string>

namespace quon::test {

struct extraction {
    bool ok;
    std::string lines; // everything written to con_out, line ends included
};

// Opens archivePath (the program's path form) as a tar_input with the gzip flag given, and runs
// untar into destination.
extraction extract(const std::string& archivePath, const std::string& destination,
                   bool gzip = true);

// Writes bytes to archive (a path of this machine) and extracts it into destination.
extraction extractBytes(const std::filesystem::path& archive, const std::string& bytes,
                        const std::string& destination);

// Every entry under root by its relative path ('/' separated): a file maps to its bytes, a
// directory to "<dir>". Empty when root does not exist.
std::map<std::string, std::string> treeOf(const std::filesystem::path& root);

} // namespace quon::test
