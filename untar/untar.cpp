// untar: recreates the regular files ('0') and directories ('5') of a tar archive under a
// destination, one 512-byte block at a time. Every other entry type is passed over by its header
// alone: links are not created, and mode, owner and times are not applied (but for the execute
// bits on POSIX, so that an installed program can be started).

#include "base/wide_string.h"
#include "host/file_system.h"
#include "platform/crt.h"
#include "stream/console.h"
#include "stream/fstream.h"
#include "stream/streambuf.h"
#include "untar/filetool.h"
#include "untar/tar_header.h"
#include "untar/tar_input.h"

namespace quon {

namespace {

const int blockSize = 512;

// A member's data moves in runs of up to this many blocks: one read and one _write per run rather
// than per block, which is what the time of extracting large members went on.
const uint32_t runBlocks = 128;

// Binary, write-only, created or truncated; 36 is binary plus a bit that opening ignores.
const unsigned memberMode = 36;

string parentOf(const string& fullPath) {
    string trimmed(fullPath);
    if (!trimmed.empty() && trimmed[trimmed.length() - 1] == '\\') {
        trimmed.resize(trimmed.length() - 1, 0);
    }
    size_t slash = trimmed.rfind('\\', string::npos);
    return slash == string::npos ? string() : trimmed.substr(0, slash + 1);
}

// Within the umask on POSIX; on Windows a writable mode changes nothing.
void applyExecuteBits(const string& fullPath, uint32_t tarMode) {
    if ((tarMode & 0111) == 0) {
        return;
    }
    wide_string widePath(fullPath);
    _wchmod(widePath.data, static_cast<int>(0666 | (tarMode & 0111)));
}

} // namespace

bool tar_input::untar(const string& destination) {
    string base(destination);
    if (base.empty() || base[base.length() - 1] != '\\') {
        base.push_back('\\');
    }
    tar_header header;
    // Nothing a run makes is removed again, so a parent directory that has once taken a file
    // stays there: the members of one directory, which archives keep together, look it up once.
    string openedParent;
    for (;;) {
        int32_t n = read(header.bytes(), blockSize);
        if (n == 0) {
            inflate_ending how = ending();
            if (how == inflate_ending::complete) {
                return true;
            }
            con_out << errorPrefix()
                    << (how == inflate_ending::corrupt ? "compressed data is corrupt"
                                                       : "compressed data ends early")
                    << endl;
            return false;
        }
        if (n != blockSize) {
            con_out << errorPrefix() << "cannot read full tar_header: " << static_cast<int>(n)
                    << endl;
            return false;
        }
        if (!checksumMatches(header)) {
            if (isZeroBlock(header)) {
                continue;
            }
            con_out << errorPrefix() << "bad header csum" << endl;
            return false;
        }
        if (header.typeflag == '0' && !extractFile(header, base, openedParent)) {
            return false;
        }
        if (header.typeflag == '5' && !extractDirectory(header, base)) {
            return false;
        }
    }
}

bool tar_input::extractFile(const tar_header& header, const string& base, string& openedParent) {
    string name = entryName(header);
    uint32_t size;
    if (!parseSize(header, size)) {
        con_out << errorPrefix() << "bad size field \""
                << fieldText(header.size, sizeof header.size) << "\" in the header of " << name
                << endl;
        return false;
    }
    if (refused(name)) {
        return false;
    }
    name.replaceAll("/", "\\");
    string fullPath(base);
    fullPath.append(name);
    string parent = parentOf(fullPath);
    if (parent.compare(openedParent) != 0 && !fileExists(parent)) {
        filetool::createDirectoryParents(parent);
    }
    {
        ofstream out(fullPath.c_str(), memberMode);
        if (out.fail()) {
            con_out << errorPrefix() << "ostream failed: " << fullPath << endl;
            return false;
        }
        if (out.rdbuf() == nullptr) {
            con_out << errorPrefix() << "streambuf failed: " << fullPath << endl;
            return false;
        }
        openedParent.swap(parent);
        char run[runBlocks * blockSize];
        for (uint32_t left = size; left > 0;) {
            uint32_t blocks = left / blockSize + (left % blockSize != 0);
            int32_t wanted =
                static_cast<int32_t>(blocks < runBlocks ? blocks : runBlocks) * blockSize;
            int32_t got = read(run, wanted);
            // A run cut short still hands its complete blocks to the file before the failure is
            // told; the cut block cannot be the member's last, so they are all whole data.
            int32_t whole = got < wanted ? (got > 0 ? got - got % blockSize : 0) : wanted;
            int piece = static_cast<uint32_t>(whole) < left ? whole : static_cast<int>(left);
            if (piece > 0 && (out.rdbuf()->xsputn(run, piece) < piece || out.fail())) {
                con_out << errorPrefix() << "ostream data failed: " << fullPath << endl;
                return false;
            }
            if (got < wanted) {
                con_out << errorPrefix() << "read failed: " << fullPath << endl;
                return false;
            }
            left -= static_cast<uint32_t>(piece);
        }
        // The last piece may still sit in the file buffer: a failure to write it is a failure
        // of the member, not something for the destructor to drop silently.
        if (out.rdbuf()->sync() == -1) {
            con_out << errorPrefix() << "ostream data failed: " << fullPath << endl;
            return false;
        }
    }
    applyExecuteBits(fullPath, parseMode(header));
    return true;
}

bool tar_input::extractDirectory(const tar_header& header, const string& base) {
    string name = entryName(header);
    if (refused(name)) {
        return false;
    }
    // The Windows file functions take both separators, so the name's slashes stay.
    string text(base);
    text.append(name);
    text.resize(text.length() - 1, 0); // the '/' that ends a directory entry's name
    if (!createDirectory(text)) {
        con_out << errorPrefix() << "create dir failed: " << text << endl;
        return false;
    }
    return true;
}

// Names that could leave the destination end the run before anything is created for them.
bool tar_input::refused(const string& name) {
    if (!leavesDestination(name)) {
        return false;
    }
    con_out << errorPrefix() << "refused entry outside the destination: " << name << endl;
    return true;
}

} // namespace quon
