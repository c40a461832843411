// A second program writing to a test's transfer log: opens log.dbf at PATH, says "ready", and
// once its standard input ends appends records 0 to COUNT-1 of writer TAG, with the system's
// clock. With MONTHS it starts a new log each month as the programs do, keeping MONTHS archives.

#include "../AppendedRecords.h"

#include <cstdio>
#include <exception>
#include <iostream>
#include <string>

int main(int argc, char** argv) {
    if (argc != 4 && argc != 5) {
        std::cerr << "usage: log_appender PATH TAG COUNT [MONTHS]\n";
        return 2;
    }
    try {
        quillory::DbfTransferLog log(argv[1]);
        if (argc == 5)
            log.rollOverMonthly(std::stoi(argv[4]),
                                [](const std::string& text) { std::cerr << text << "\n"; });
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
