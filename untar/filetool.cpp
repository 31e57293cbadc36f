#include "untar/filetool.h"

#include "base/string_vector.h"
#include "host/file_system.h"
#include "stream/console.h"

namespace quon::filetool {

void createDirectoryParents(const string& directory) {
    // Empty pieces count like any other: a drive prefix, or a path ending in a backslash.
    vector<string> pieces = split(directory, '\\');
    string partial;
    for (size_t i = 0; i < pieces.size(); ++i) {
        partial.append(pieces[i]);
        if (fileExists(partial)) {
            if (!isDirectory(partial)) {
                con_out << "filetool: createDirectoryParents(" << directory
                        << "): not a directory: " << partial << endl;
                return;
            }
        } else if (!createDirectory(partial)) {
            con_out << "filetool: createDirectoryParents(" << directory
                    << "): could not create directory: " << partial << endl;
            return;
        }
        partial.append("\\");
    }
}

} // namespace quon::filetool
