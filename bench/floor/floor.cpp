// quon-bench-floor MANIFEST DEST: the least a program must do to leave the benchmark package's
// tree on disk. It creates each directory of the manifest with CreateDirectoryW and each file with
// _wopen, writes the file's size in zero bytes with _write in runs of 64 KiB, and closes it, in the
// manifest's (archive) order. Nothing is read, inflated, hashed or checked: timed beside the
// updater, it shows what the file system itself costs, which under Wine is most of the time.
//
// The manifest holds one line per entry: "d PATH" or "f SIZE PATH", PATH relative with '/'
// separators, as bench/make-package.py writes it.

#include "platform/crt.h"
#include "platform/win32.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

namespace {

// The updater's own run size, so that the writes have the same shape.
char zeros[64 * 1024];

// DEST + '\' + PATH without a leading "./", '/' turned into '\', as UTF-16.
bool widePath(const char* dest, const char* path, WCHAR* out, int capacity) {
    char joined[2048];
    if (path[0] == '.' && path[1] == '/') {
        path += 2;
    }
    int n = snprintf(joined, sizeof joined, "%s\\%s", dest, path);
    if (n < 0 || n >= static_cast<int>(sizeof joined)) {
        return false;
    }
    for (char* p = joined; *p != 0; ++p) {
        if (*p == '/') {
            *p = '\\';
        }
    }
    return MultiByteToWideChar(CP_UTF8, 0, joined, -1, out, capacity) > 0;
}

bool writeZeros(int fd, unsigned long size) {
    while (size > 0) {
        unsigned piece = size < sizeof zeros ? static_cast<unsigned>(size) : sizeof zeros;
        int k = _write(fd, zeros, piece);
        if (k <= 0) {
            return false;
        }
        size -= static_cast<unsigned long>(k);
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        fprintf(stderr, "usage: quon-bench-floor MANIFEST DEST\n");
        return 2;
    }
    FILE* manifest = fopen(argv[1], "r");
    if (manifest == nullptr) {
        fprintf(stderr, "quon-bench-floor: cannot read %s\n", argv[1]);
        return 1;
    }
    char line[2048];
    WCHAR path[2048];
    int status = 0;
    while (status == 0 && fgets(line, sizeof line, manifest) != nullptr) {
        line[strcspn(line, "\r\n")] = 0;
        if (line[0] == 'd' && line[1] == ' ') {
            const char* name = line + 2;
            if (strcmp(name, ".") == 0) {
                continue; // DEST itself
            }
            if (!widePath(argv[2], name, path, 2048) || !CreateDirectoryW(path, nullptr)) {
                fprintf(stderr, "quon-bench-floor: cannot create directory %s\n", name);
                status = 1;
            }
        } else if (line[0] == 'f' && line[1] == ' ') {
            char* name;
            unsigned long size = strtoul(line + 2, &name, 10);
            if (*name == ' ') {
                ++name;
            }
            int fd = widePath(argv[2], name, path, 2048)
                         ? _wopen(path, _O_WRONLY | _O_CREAT | _O_TRUNC | _O_BINARY, 0666)
                         : -1;
            if (fd == -1 || !writeZeros(fd, size)) {
                fprintf(stderr, "quon-bench-floor: cannot write %s\n", name);
                status = 1;
            }
            if (fd != -1) {
                _close(fd);
            }
        } else if (line[0] != 0) {
            fprintf(stderr, "quon-bench-floor: not a manifest line: %s\n", line);
            status = 1;
        }
    }
    fclose(manifest);
    return status;
}
