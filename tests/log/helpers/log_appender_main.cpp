// A second program writing to a test's transfer log: opens log.dbf at PATH, says "ready", and
// once its standard input ends appends records 0 to COUNT-1 of writer TAG.

#include "../AppendedRecords.h"

#include <cstdio>
#include <exception>
#include <iostream>
#include <string>

int main(int argc, char** argv) {
    if (argc != 4) {
        std::cerr << "usage: log_appender PATH TAG COUNT\n";
        return 2;
    }
    try {
        quillory::DbfTransferLog log(argv[1]);
        std::cout << "ready" << std::endl;
        while (std::getchar() != EOF) {
        }
        const int count = std::stoi(argv[3]);
        for (int i = 0; i < count; ++i)
            quillory::test::appendEntry(log, quillory::test::appendedEntry(argv[2], i));
        return 0;
    } catch (const std::exception& e) {
        std::cerr << "log_appender: " << e.what() << "\n";
        return 1;
    }
}
