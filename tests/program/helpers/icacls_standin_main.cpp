// Stands in for Windows's icacls in the installer's test, as Wine's icacls does nothing: appends
// its arguments as one line to the file QUILLORY_ICACLS_LOG names, and exits with the code
// QUILLORY_ICACLS_EXIT gives (0 when unset).

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    const char* logPath = std::getenv("QUILLORY_ICACLS_LOG");
    if (logPath) {
        if (std::FILE* log = std::fopen(logPath, "a")) {
            for (int i = 1; i < argc; ++i)
                std::fprintf(log, i == 1 ? "%s" : " %s", argv[i]);
            std::fputc('\n', log);
            std::fclose(log);
        }
    }
    const char* exitCode = std::getenv("QUILLORY_ICACLS_EXIT");
    return exitCode ? std::atoi(exitCode) : 0;
}
