/*
 * Creates a directory of its own for a test under the system's temporary directory, removes it
 * afterwards, and turns local paths into the form the program takes. The file helpers work in
 * binary mode, so line ends pass unchanged, and throw when a file cannot be opened.
 */
#include "tests/support/temp_dir.h"

#include <chrono>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace fs = std::filesystem;

namespace quon::test {

std::string windowsForm(const fs::path& p) {
    std::string text = p.u8string();
    // /tmp/x becomes Z:\tmp\x, while a relative a/b becomes a\b without a drive. Where the
    // separator is already a backslash, the text stays as it is.
    if (fs::path::preferred_separator == '/') {
        for (char& c : text) {
            if (c == '/') {
                c = '\\';
            }
        }
        if (!text.empty() && text[0] == '\\') {
            text = "Z:" + text;
        }
    }
    return text;
}

temp_dir::temp_dir() {
    static unsigned counter = 0;
    auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::ostringstream name;
        // The clock value tells processes apart, the counter the objects within one process.
        name << "quon-test-" << stamp << "-" << counter++;
        fs::path candidate = fs::temp_directory_path() / name.str();
        // False means that the name already exists; the next attempt then takes a new one instead
        // of sharing that directory.
        if (fs::create_directory(candidate)) {
            root = fs::canonical(candidate);
            return;
        }
    }
    throw std::runtime_error("no temporary directory could be created");
}

temp_dir::~temp_dir() {
    // The error_code overloads keep file system errors from throwing out of the destructor.
    std::error_code ignored;
    // Make read-only leftovers removable first.
    for (auto it = fs::recursive_directory_iterator(root, ignored);
         it != fs::recursive_directory_iterator(); it.increment(ignored)) {
        fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ignored);
    }
    fs::permissions(root, fs::perms::owner_all, fs::perm_options::add, ignored);
    fs::remove_all(root, ignored);
}

std::string temp_dir::windowsPath() const {
    return windowsForm(root);
}

std::string temp_dir::windowsPath(const std::string& name) const {
    return windowsPath() + "\\" + name;
}

std::string readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    if (!in) {
        throw std::runtime_error("cannot read " + p.u8string());
    }
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

void writeFile(const fs::path& p, const std::string& bytes) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) {
        throw std::runtime_error("cannot write " + p.u8string());
    }
}

} // namespace quon::test
