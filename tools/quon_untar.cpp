// quon-untar PACKAGE DEST: a developer tool that opens PACKAGE exactly as the install step does
// (a gzip member holding a tar archive) and extracts it into DEST, printing the same lines. Its
// exit code says the outcome: 0 extracted, 1 failed, 2 wrong use.

#include "stream/console.h"
#include "untar/tar_input.h"

using namespace quon;

int main(int argc, char** argv) {
    if (argc != 3) {
        con_out << "usage: quon-untar PACKAGE DEST" << endl;
        return 2;
    }
    tar_input input;
    input.open(string(argv[1]), true);
    return input.untar(string(argv[2])) ? 0 : 1;
}
