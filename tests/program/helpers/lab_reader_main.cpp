// The laboratory's software reading a result file: opens PATH for reading (on Windows without
// sharing delete), says "reading" and holds it open until its standard input ends.

#include "support/ReaderHandle.h"

#include <cstdio>
#include <iostream>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: lab_reader PATH\n";
        return 2;
    }
    const quillory::test::ReaderHandle file(argv[1]);
    if (!file.isOpen()) {
        std::cerr << "lab_reader: cannot open " << argv[1] << "\n";
        return 1;
    }
    std::cout << "reading" << std::endl;
    while (std::getchar() != EOF) {
    }
    return 0;
}
