// Arbitrary bytes as quon.tgz: the gzip header skip, inflation and untar into a fresh directory.
// Whatever the bytes, nothing may be created outside that directory, and nothing may crash.

#include "fuzz/null_console.h"
#include "untar/tar_input.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

fs::path workspace() {
    static fs::path root = [] {
        std::string pattern = (fs::temp_directory_path() / "quon-fuzz-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) {
            std::perror("mkdtemp");
            std::abort();
        }
        return fs::path(pattern);
    }();
    return root;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    quon::fuzz::silenceConsole();
    fs::path root = workspace();
    fs::path package = root / "quon.tgz";
    fs::path destination = root / "dest";
    {
        std::ofstream out(package, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    fs::create_directory(destination);
    {
        quon::tar_input input;
        input.open(quon::string(package.c_str()), true);
        input.untar(quon::string(destination.c_str()));
    }
    // The workspace holds the package and the destination, and nothing else.
    for (const fs::directory_entry& entry : fs::directory_iterator(root)) {
        if (entry.path() != package && entry.path() != destination) {
            std::fprintf(stderr, "created outside the destination: %s\n", entry.path().c_str());
            std::abort();
        }
    }
    std::error_code ignored;
    fs::permissions(destination, fs::perms::owner_all, fs::perm_options::add, ignored);
    fs::remove_all(destination);
    return 0;
}
