// Another program on a test's table: opens the table PATH shared or exclusive, says "ready" and
// holds it until its standard input ends. It then ends without closing the table, so that what
// is tested is the system releasing the locks of a process that has gone.

#include "platform/dbase/Table.h"

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <iostream>
#include <string>

int main(int argc, char** argv) {
    using namespace quillory::dbase;
    if (argc != 3) {
        std::cerr << "usage: table_holder PATH shared|exclusive\n";
        return 2;
    }
    try {
        Table table(argv[1],
                    std::string(argv[2]) == "exclusive" ? Access::Exclusive : Access::Shared);
        std::cout << "ready" << std::endl;
        while (std::getchar() != EOF) {
        }
        std::_Exit(0);
    } catch (const std::exception& e) {
        std::cerr << "table_holder: " << e.what() << "\n";
        return 1;
    }
}
