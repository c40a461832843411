// Another program taking control IDs from a test's mark file: opens a sequence on MARK, says
// "ready", and once its standard input ends takes COUNT IDs, all built in one millisecond, and
// writes them one a line.

#include "practice/ControlIdMark.h"
#include "practice/ControlIdSequence.h"

#include <cstdio>
#include <exception>
#include <iostream>
#include <string>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: control_id_taker MARK COUNT\n";
        return 2;
    }
    try {
        quillory::ControlIdSequence sequence(argv[1]);
        std::cout << "ready" << std::endl;
        while (std::getchar() != EOF) {
        }
        const quillory::LocalDateTime builtAt{2011, 10, 18, 15, 30, 45, 123};
        const int count = std::stoi(argv[2]);
        for (int i = 0; i < count; ++i)
            std::cout << quillory::ControlIdMark::format(sequence.next(builtAt)) << '\n';
        return 0;
    } catch (const std::exception& e) {
        std::cerr << "control_id_taker: " << e.what() << "\n";
        return 1;
    }
}
