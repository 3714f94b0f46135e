// How the watch finds a helper's descendants: from the helper alone, by the children of each of
// their threads, wherever they went; and from those it saw, once the helper has ended. The tree
// here is a forked process that takes in its descendants, as the helpers do, with a descendant of
// each kind a helper may leave.
#include "OSGHelperProcess.h"

#include "SlowMachine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <map>
#include <poll.h>
#include <pthread.h>
#include <string>
#include <sys/prctl.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace OSG;
using namespace OSG::HelperProcess;

namespace
{

// What a process of the tree tells the test once it is in place.
struct Note
{
    char  kind;
    pid_t pid;
};

int notes = -1; // in the tree: where each process tells itself

void tell(char kind)
{
    const Note note{kind, ::getpid()};
    if(::write(notes, &note, sizeof(note)) != ssize_t(sizeof(note)))
        ::_exit(3);
}

[[noreturn]] void waitForEver()
{
    for(;;)
        ::pause();
}

// Forks a process that tells itself as `kind` and waits for ever.
void waiter(char kind)
{
    const pid_t pid = ::fork();
    if(pid < 0)
        ::_exit(3);
    if(pid == 0)
    {
        tell(kind);
        waitForEver();
    }
}

void* forkFromThread(void*)
{
    waiter('t');
    waitForEver();
}

// The helper: a group of its own, its descendants taken in; a child that waits over its own child,
// a double fork's grandchild, one that left the group and session (`setsid`) once its parent
// ended, and a child of a second thread, which waits. Once the double forks' parents ended (their
// children left to it), it tells itself; at a byte on `orders` it ends its descendants, tells
// that, and waits.
[[noreturn]] void helper(int orders)
{
    ::setpgid(0, 0);
    ::prctl(PR_SET_CHILD_SUBREAPER, 1);
    pid_t pid = ::fork();
    if(pid == 0)
    {
        waiter('g');
        tell('c');
        waitForEver();
    }
    std::vector<pid_t> left;
    for(const bool ownSession : {false, true})
    {
        pid = ::fork();
        if(pid == 0)
        {
            if(ownSession)
                ::setsid();
            waiter(ownSession ? 's' : 'd');
            ::_exit(0);
        }
        left.push_back(pid);
    }
    pthread_t thread;
    if(pid < 0 || ::pthread_create(&thread, nullptr, forkFromThread, nullptr) != 0)
        ::_exit(3);
    for(const pid_t parent : left)
    {
        while(::waitpid(parent, nullptr, 0) < 0 && errno == EINTR)
            ;
    }
    tell('h');
    char order = 0;
    if(::read(orders, &order, 1) != 1)
        ::_exit(3);
    endDescendants();
    tell('e');
    waitForEver();
}

// Reads notes, each into `told`, until every one of `kinds` came (they come in any order); false
// when one does not (the clock's last resort: the tree waits on nothing but the kernel).
bool readUntil(int from, const std::string& kinds, std::map<char, pid_t>& told)
{
    while(!std::all_of(kinds.begin(), kinds.end(), [&told](char kind) { return told.count(kind) != 0; }))
    {
        pollfd ready{from, POLLIN, 0};
        Note   note{};
        if(::poll(&ready, 1, VyrTest::ClockLastResortSeconds * 1000) != 1 ||
           ::read(from, &note, sizeof(note)) != ssize_t(sizeof(note)))
            return false;
        told[note.kind] = note.pid;
    }
    return true;
}

bool ended(pid_t pid)
{
    const char state = VyrTest::processState("/proc/" + std::to_string(pid) + "/stat");
    return state == 0 || state == 'Z';
}

const std::map<char, const char*> Descendants = {
    {'c', "a child whose own child waits"},
    {'g', "the grandchild of a child that waits"},
    {'d', "a double fork's grandchild"},
    {'s', "a grandchild in a session of its own"},
    {'t', "a child of the helper's second thread"},
};

// Each way the helper's tree ends: the helper's own end of its descendants, and its kill from
// outside, after which the tree is found and ended from the processes the look saw.
TEST(HelperTree, EveryDescendantIsFoundFromTheHelperAndEndedWithIt)
{
    for(const bool killed : {false, true})
    {
        SCOPED_TRACE(killed ? "the helper killed from outside" : "the helper ends its descendants");
        int toTest[2], toHelper[2];
        ASSERT_EQ(::pipe2(toTest, O_CLOEXEC), 0);
        ASSERT_EQ(::pipe2(toHelper, O_CLOEXEC), 0);
        const pid_t root = ::fork();
        ASSERT_GE(root, 0);
        if(root == 0)
        {
            notes = toTest[1];
            helper(toHelper[0]);
        }
        ::close(toTest[1]);
        ::close(toHelper[0]);
        std::map<char, pid_t> told;
        const bool            inPlace = readUntil(toTest[0], "cgdsth", told);
        EXPECT_TRUE(inPlace) << "the tree did not tell itself whole";

        TreeLook look;
        look.reset(root);
        Sample sample;
        EXPECT_TRUE(look.look(-1, sample));
        const auto knows = [&look](pid_t pid) {
            const std::vector<Process> known = look.known();
            return std::any_of(known.begin(), known.end(), [pid](const Process& p) { return p.pid == pid; });
        };
        EXPECT_TRUE(knows(root));
        for(const auto& [kind, what] : Descendants)
            EXPECT_TRUE(told.count(kind) != 0 && knows(told[kind])) << what << " was not found";

        if(killed)
        {
            ::kill(root, SIGKILL);
            ::waitpid(root, nullptr, 0);
            // Taken in by init: found from those seen.
            EXPECT_TRUE(look.look(-1, sample));
            for(const auto& [kind, what] : Descendants)
                EXPECT_TRUE(told.count(kind) != 0 && knows(told[kind])) << what << " was lost with its helper";
            endTree(0, 0, look.known(), SIGKILL);
        }
        else
        {
            const char order = 'e';
            EXPECT_EQ(::write(toHelper[1], &order, 1), 1);
            EXPECT_TRUE(readUntil(toTest[0], "e", told)) << "the helper did not end its descendants";
            EXPECT_FALSE(ended(root)) << "the helper ended itself with its descendants";
        }
        // A killed process ends once the kernel runs it, using no processor time of its own meanwhile.
        const auto lastResort =
            std::chrono::steady_clock::now() + std::chrono::seconds(VyrTest::ClockLastResortSeconds);
        const auto allEnded = [&told] {
            return std::all_of(Descendants.begin(), Descendants.end(), [&told](const auto& kind) {
                return told.count(kind.first) == 0 || ended(told[kind.first]);
            });
        };
        while(!allEnded() && std::chrono::steady_clock::now() < lastResort)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        for(const auto& [kind, what] : Descendants)
        {
            const bool gone = told.count(kind) != 0 && ended(told[kind]);
            EXPECT_TRUE(gone) << what << " outlived the end of its tree";
            if(!gone && told.count(kind) != 0)
                ::kill(told[kind], SIGKILL);
        }
        ::kill(root, SIGKILL);
        ::waitpid(root, nullptr, 0);
        ::close(toTest[0]);
        ::close(toHelper[1]);
    }
}

} // namespace
