/*
 * Runs tar_input on an archive while a console_capture collects the printed text, and reads the
 * resulting directory back as a map. extractBytes needs the local path to write the archive and
 * its Windows form to extract it.
 */
#include "tests/untar/extraction.h"

#include "tests/host/console_capture.h"
#include "tests/support/temp_dir.h"
#include "untar/tar_input.h"

namespace quon::test {

namespace fs = std::filesystem;

extraction extract(const std::string& archivePath, const std::string& destination, bool gzip) {
    console_capture console;
    bool ok;
    {
        tar_input input;
        input.open(string(archivePath.c_str()), gzip);
        ok = input.untar(string(destination.c_str()));
    }
    // The inner block has already destroyed input here, so text() also covers anything printed up
    // to that point.
    return {ok, console.text()};
}

extraction extractBytes(const fs::path& archive, const std::string& bytes,
                        const std::string& destination) {
    writeFile(archive, bytes);
    return extract(windowsForm(archive), destination);
}

std::map<std::string, std::string> treeOf(const fs::path& root) {
    std::map<std::string, std::string> tree;
    // Without this check the iterator would throw for a missing root.
    if (!fs::exists(root)) {
        return tree;
    }
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        std::string relative = fs::relative(entry.path(), root).generic_u8string();
        tree[relative] = entry.is_directory() ? "<dir>" : readFile(entry.path());
    }
    return tree;
}

} // namespace quon::test
