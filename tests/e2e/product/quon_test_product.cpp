// The test product: appends one line to started.txt in its working directory, the working
// directory and then each argument, separated by tabs, and says on its console that it started.
// Under Wine the directory is a Windows path (Z:\...); the tests map it back.
// When QUON_TEST_LAUNCHES names a file, the same line goes there first: a start in a directory
// that takes no file still leaves its trace outside it.

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>

int main(int argc, char** argv) {
    try {
        const std::string directory = std::filesystem::current_path().u8string();
        std::string record = directory;
        std::string shown;
        for (int i = 1; i < argc; ++i) {
            record += '\t';
            record += argv[i];
            shown += i > 1 ? " " : "";
            shown += argv[i];
        }
        const char* launches = std::getenv("QUON_TEST_LAUNCHES");
        for (const std::string file : {launches ? launches : "", "started.txt"}) {
            if (file.empty()) {
                continue;
            }
            std::ofstream log(file, std::ios::binary | std::ios::app);
            log << record << '\n';
            if (!log.flush()) {
                std::cerr << "quon demo product: cannot write " << file << " in " << directory
                          << '\n';
                return 1;
            }
        }
        std::cout << "quon demo product started with " << (argc > 1 ? shown : "no arguments")
                  << " in " << directory << std::endl;
        return 0;
    } catch (const std::exception& e) {
        std::cerr << "quon demo product: " << e.what() << '\n';
        return 1;
    }
}
