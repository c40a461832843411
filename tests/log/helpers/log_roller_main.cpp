// A program that rolls a test's transfer log over and may die on the way: opens log.dbf at PATH
// with the clock at DATE (yyyy-mm-dd), keeping MONTHS archives, and appends record 0 of writer
// TAG. With STEP (0 to 4, the roll-over's steps in order) it ends at once after that step, as a
// killed process would: no destructor runs, no lock is given back by the program.

#include "../AppendedRecords.h"

#include "core/Clock.h"

#include <cstdlib>
#include <exception>
#include <iostream>
#include <string>

int main(int argc, char** argv) {
    if (argc != 5 && argc != 6) {
        std::cerr << "usage: log_roller PATH DATE MONTHS TAG [STEP]\n";
        return 2;
    }
    try {
        const std::string date = argv[2];
        const quillory::FixedClock clock({std::stoi(date.substr(0, 4)),
                                          std::stoi(date.substr(5, 2)),
                                          std::stoi(date.substr(8, 2)), 12, 0, 0, 0});
        quillory::DbfTransferLog log(argv[1], clock);
        log.rollOverMonthly(std::stoi(argv[3]),
                            [](const std::string& text) { std::cerr << text << "\n"; });
        if (argc == 6) {
            const int dieAfter = std::stoi(argv[5]);
            log.setRollStepHook([dieAfter](quillory::log_archives::RollStep step) {
                if (static_cast<int>(step) == dieAfter)
                    std::_Exit(3);
            });
        }
        quillory::test::appendEntry(log, quillory::test::appendedEntry(argv[4], 0));
        return 0;
    } catch (const std::exception& e) {
        std::cerr << "log_roller: " << e.what() << "\n";
        return 1;
    }
}
