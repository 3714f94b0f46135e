// Stand-ins for the shader weighing helper, started by the library in its place in tests
// (ShaderWeighProcess::setHelperForTests). Each notes its process id on a line of <starts>:
//   ShaderWeighStandIn never-reads <starts>
//     reads nothing and answers nothing, and waits for ever;
//   ShaderWeighStandIn never-answers <starts>
//     reads whatever comes and answers nothing, and waits for ever once its input ends;
//   ShaderWeighStandIn ends-at-start <starts> <times> <helper>
//     ends at once (exit code 1) at its first <times> starts, then runs <helper> in its place.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <unistd.h>

namespace
{

// Notes this start on a line of `path`; the starts so far, this one counted.
int noteStart(const char* path)
{
    const int fd = ::open(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if(fd < 0)
        std::exit(3);
    const std::string line = std::to_string(::getpid()) + "\n";
    if(::write(fd, line.data(), line.size()) != ssize_t(line.size()))
        std::exit(3);
    ::close(fd);
    FILE* file = std::fopen(path, "r");
    if(file == nullptr)
        std::exit(3);
    int starts = 0;
    for(int c = std::fgetc(file); c != EOF; c = std::fgetc(file))
        starts += c == '\n' ? 1 : 0;
    std::fclose(file);
    return starts;
}

[[noreturn]] void waitForEver()
{
    for(;;)
        ::pause();
}

} // namespace

int main(int argc, char** argv)
{
    if(argc == 3 && std::strcmp(argv[1], "never-reads") == 0)
    {
        noteStart(argv[2]);
        waitForEver();
    }
    if(argc == 3 && std::strcmp(argv[1], "never-answers") == 0)
    {
        noteStart(argv[2]);
        char buffer[65536];
        for(;;)
        {
            const ssize_t got = ::read(0, buffer, sizeof(buffer));
            if(got == 0 || (got < 0 && errno != EINTR))
                waitForEver();
        }
    }
    if(argc == 5 && std::strcmp(argv[1], "ends-at-start") == 0)
    {
        if(noteStart(argv[2]) <= std::atoi(argv[3]))
            return 1;
        // The helper checks for the program that started this one.
        const std::string parent = std::to_string(::getppid());
        ::execl(argv[4], argv[4], parent.c_str(), static_cast<char*>(nullptr));
        return 127;
    }
    std::fprintf(stderr,
                 "usage: %s never-reads <starts> | never-answers <starts> | ends-at-start <starts> <times> <helper>\n",
                 argv[0]);
    return 2;
}
